#include "ui/QVXExtract1.h"

#include <QDir>
#include <QFileDialog>
#include <QShowEvent>

#include "frontend/DialogResults.h"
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
      Button1(new QPushButton(QStringLiteral("&OK"), this)),
      Button2(new QPushButton(QStringLiteral("&Cancel"), this)),
      browseStart_(QDir::currentPath()) {
  setWindowTitle(QString::fromLatin1(frontend::kExtractCaption));
  setFixedSize(frontend::kExtractClientSize.width, frontend::kExtractClientSize.height);
  move(frontend::kExtractLeft, frontend::kExtractTop);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);

  // The directory box: the text and, at its right end, the button of the folder browser.
  DE1->setGeometry(8, 12, 329 - 23, 21);
  DE1Browse->setGeometry(8 + 329 - 23, 12, 23, 21);
  DE1Browse->setText(QStringLiteral("..."));
  DE1->setText(QDir::currentPath());
  Button1->setGeometry(180, 52, 75, 25);
  Button2->setGeometry(260, 52, 75, 25);
  Button1->setDefault(true);

  connect(DE1Browse, &QToolButton::clicked, this, &TF_Extract::BrowseClick);
  connect(Button1, &QPushButton::clicked, this, &TF_Extract::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_Extract::Button2Click);
  FitToFont(*this);
}

void TF_Extract::showEvent(QShowEvent* event) {
  ok_ = false;
  QDialog::showEvent(event);
}

void TF_Extract::BrowseClick() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, QString(), ToQString(frontend::LastDirectoryOr(ToStdString(browseStart_))));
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
