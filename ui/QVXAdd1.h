#pragma once
// The Add dialog: an archive name and the files to add to it.

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <string>

namespace qvx::ui {

class TF_Add final : public QDialog {
  Q_OBJECT

 public:
  explicit TF_Add(QWidget* parent = nullptr);

  // The archive name as typed, then the chosen files, each line followed by CR LF; empty when
  // the name is blank or no file was chosen.
  std::string Result() const;

  QLineEdit* Edit1;
  QToolButton* SpeedButton1;
  QPushButton* Button1;
  QPushButton* Button4;
  QListWidget* ListBox1;
  QPushButton* Button2;
  QPushButton* Button3;

 public slots:
  void SpeedButton1Click();
  void Button1Click();
  void Button3Click();

 protected:
  // Esc cancels, as "&Cancel" does (the title-bar close button still counts as OK).
  void keyPressEvent(QKeyEvent* event) override;
};

// Shows a new Add dialog modally and returns its result. Closing it with the title-bar button
// counts as OK. The dialog may start with an archive name and files already chosen (files dropped
// on the main window).
std::string ShowAddDialog(const QString& archive = QString(), const QStringList& files = {});

}  // namespace qvx::ui
