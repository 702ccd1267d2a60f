#pragma once
// The Extract dialog: the destination directory.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <string>

namespace qvx::ui {

class TF_Extract final : public QDialog {
  Q_OBJECT

 public:
  explicit TF_Extract(QWidget* parent = nullptr);

  // The text of the directory box when the dialog was left through OK, otherwise empty.
  std::string Result() const;

  QLineEdit* DE1;
  QToolButton* DE1Browse;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void BrowseClick();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool ok_ = false;
  QString browseStart_;
};

// Shows a new Extract dialog modally and returns its result. Closing it with the title-bar button
// counts as Cancel.
std::string ShowExtractDialog();

}  // namespace qvx::ui
