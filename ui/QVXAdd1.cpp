/*
 * Builds the Add dialog from the frontend's control table to collect an archive name and a list of
 * files. The browse button fills in the name through the SaveArchive dialog, Add appends picked
 * files and Clear empties the list. Both file dialogs start in the frontend's last directory and
 * update it. OK only accepts, while Cancel and Esc empty both fields before rejecting. As a
 * result, the Result that ShowAddDialog reads, however the dialog closed, is empty after a cancel.
 */
#include "ui/QVXAdd1.h"

#include <QKeyEvent>
#include <QLabel>

#include "frontend/DialogResults.h"
#include "frontend/FormControls.h"
#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "ui/FileDialog.h"
#include "ui/FontLayout.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

template <typename Control>
Control* Place(Control* control, const frontend::TControl& layout) {
  const frontend::TPlace& p = layout.place;
  // Zero sizes are set as given; no control is fitted to its text here.
  control->setGeometry(p.x, p.y, p.width, p.height);
  return control;
}

QString Caption(const frontend::TControl& layout) {
  return QString::fromLatin1(layout.caption);
}

}  // namespace

TF_Add::TF_Add(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromLatin1(frontend::kAddCaption));
  setFixedSize(frontend::kAddClientSize.width, frontend::kAddClientSize.height);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);

  const frontend::TAddDialogControls& c = frontend::kAddDialogControls;
  Place(new QLabel(Caption(c.Label1), this), c.Label1);
  Edit1 = Place(new QLineEdit(this), c.Edit1);
  SpeedButton1 = Place(new QToolButton(this), c.SpeedButton1);
  SpeedButton1->setText(Caption(c.SpeedButton1));
  Button1 = Place(new QPushButton(Caption(c.Button1), this), c.Button1);
  Button4 = Place(new QPushButton(Caption(c.Button4), this), c.Button4);
  ListBox1 = Place(new QListWidget(this), c.ListBox1);
  Button2 = Place(new QPushButton(Caption(c.Button2), this), c.Button2);
  Button3 = Place(new QPushButton(Caption(c.Button3), this), c.Button3);
  Button2->setDefault(true);

  connect(SpeedButton1, &QToolButton::clicked, this, &TF_Add::SpeedButton1Click);
  connect(Button1, &QPushButton::clicked, this, &TF_Add::Button1Click);
  // Clear is wired straight to the list, so the archive name is kept.
  connect(Button4, &QPushButton::clicked, ListBox1, &QListWidget::clear);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button3, &QPushButton::clicked, this, &TF_Add::Button3Click);
  FitToFont(*this);
}

void TF_Add::SpeedButton1Click() {
  const QStringList chosen =
      RunFileDialog(this, frontend::TFileDialog::SaveArchive, ToQString(frontend::LastDirectory()));
  // A cancelled dialog leaves both the name and the remembered directory as they were.
  if (chosen.isEmpty()) return;
  Edit1->setText(chosen.front());
  frontend::RememberFile(ToStdString(chosen.front()));
}

void TF_Add::Button1Click() {
  const QStringList chosen =
      RunFileDialog(this, frontend::TFileDialog::AddFiles, ToQString(frontend::LastDirectory()));
  // Only the first chosen file's directory is remembered, standing for the whole selection.
  if (!chosen.isEmpty()) frontend::RememberFile(ToStdString(chosen.front()));
  // Files are appended, so repeated picks add to the list, duplicates included.
  ListBox1->addItems(chosen);
}

void TF_Add::Button3Click() {
  Edit1->clear();
  ListBox1->clear();
  reject();
}

void TF_Add::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc is taken here; Esc with a modifier goes to QDialog's own handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Button3Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string TF_Add::Result() const {
  std::vector<std::string> files;
  for (int row = 0; row < ListBox1->count(); ++row) {
    files.push_back(ToStdString(ListBox1->item(row)->text()));
  }
  return frontend::AddDialogResult(ToStdString(Edit1->text()), files);
}

std::string ShowAddDialog(const QString& archive, const QStringList& files) {
  TF_Add F_Add;
  F_Add.Edit1->setText(archive);
  F_Add.ListBox1->addItems(files);
  // The exec result is ignored. Cancelling has already emptied the fields, and a title-bar close
  // keeps them, which is why it counts as OK.
  F_Add.exec();
  return F_Add.Result();
}

}  // namespace qvx::ui
