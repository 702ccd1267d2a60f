#pragma once
// The About box: the program's name, version, an author line and a mail link.

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <functional>

namespace qvx::ui {

// The program's icon, drawn at 32 x 32 pixels in a few flat colours.
QPixmap ProgramIcon();

class TF_About final : public QDialog {
  Q_OBJECT

 public:
  explicit TF_About(QWidget* parent = nullptr);

  // Hands a link to the desktop; whether it could be opened is not reported.
  std::function<void(const QString& link)> OpenLink;

  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label5;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* Button1;

 public slots:
  void Label4Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qvx::ui
