/*
 * Builds the Extract dialog: a directory box with a folder-browse button, then OK and Cancel. ok_
 * records whether OK ended the run and is reset on each show, so Result, through
 * frontend::ExtractDialogResult, reports the directory only after OK. Both the box and the
 * browser's fallback start are set from the current directory at construction.
 */
#include "ui/QVXExtract1.h"

#include <QDir>
#include <QFileDialog>
#include <QShowEvent>

#include "frontend/DialogResults.h"
#include "frontend/FormControls.h"
#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "ui/FontLayout.h"
#include "ui/Text.h"

namespace qvx::ui {

TF_Extract::TF_Extract(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      DE1(new QLineEdit(this)),
      DE1Browse(new QToolButton(this)),
      Button1(new QPushButton(QString::fromLatin1(frontend::kExtractDialogControls.Button1.caption),
                              this)),
      Button2(new QPushButton(QString::fromLatin1(frontend::kExtractDialogControls.Button2.caption),
                              this)),
      browseStart_(QDir::currentPath()) {
  setWindowTitle(QString::fromLatin1(frontend::kExtractCaption));
  setFixedSize(frontend::kExtractClientSize.width, frontend::kExtractClientSize.height);
  move(frontend::kExtractLeft, frontend::kExtractTop);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);

  // The directory box: the text and, at its right end, the button of the folder browser.
  const frontend::TExtractDialogControls& c = frontend::kExtractDialogControls;
  const frontend::TPlace& box = c.DE1.place;
  const int browse = frontend::kBrowseButtonWidth;
  // The table gives one box. Its right kBrowseButtonWidth pixels are split off for the browse
  // button, so the edit ends where the button starts.
  DE1->setGeometry(box.x, box.y, box.width - browse, box.height);
  DE1Browse->setGeometry(box.x + box.width - browse, box.y, browse, box.height);
  DE1Browse->setText(QStringLiteral("..."));
  DE1->setText(QDir::currentPath());
  const auto place = [](QWidget* control, const frontend::TPlace& p) {
    control->setGeometry(p.x, p.y, p.width, p.height);
  };
  place(Button1, c.Button1.place);
  place(Button2, c.Button2.place);
  Button1->setDefault(true);

  connect(DE1Browse, &QToolButton::clicked, this, &TF_Extract::BrowseClick);
  connect(Button1, &QPushButton::clicked, this, &TF_Extract::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_Extract::Button2Click);
  FitToFont(*this);
}

void TF_Extract::showEvent(QShowEvent* event) {
  // ok_ is reset on every show, so a reused dialog closed by the title bar after an earlier OK
  // still counts as Cancel.
  ok_ = false;
  QDialog::showEvent(event);
}

void TF_Extract::BrowseClick() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, QString(), ToQString(frontend::LastDirectoryOr(ToStdString(browseStart_))));
  // A cancelled browser leaves the box and the remembered folder unchanged.
  if (chosen.isEmpty()) return;
  DE1->setText(chosen);
  frontend::RememberFolder(ToStdString(chosen));
}

void TF_Extract::Button1Click() {
  ok_ = true;
  accept();
}

void TF_Extract::Button2Click() {
  ok_ = false;
  reject();
}

std::string TF_Extract::Result() const {
  return frontend::ExtractDialogResult(ok_, ToStdString(DE1->text()));
}

std::string ShowExtractDialog() {
  TF_Extract F_Extract;
  F_Extract.exec();
  return F_Extract.Result();
}

}  // namespace qvx::ui
