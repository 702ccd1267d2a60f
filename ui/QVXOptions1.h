#pragma once
// The Options window: four pages of controls that stand for the command switches. The main window
// reads the controls whenever it builds a command; there is no cancel. The controls are loaded from
// the settings file each time the window is shown and written each time it is closed.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include "frontend/OptionSettings.h"
#include "ui/FormStorage.h"

namespace qvx::ui {

// The split size box: whole numbers in a range, whose text stays as typed (digits, signs and the
// decimal separator) until the focus leaves or a value is assigned; then it is brought into range.
class TSpinEdit final : public QSpinBox {
 public:
  explicit TSpinEdit(QWidget* parent) : QSpinBox(parent) {}

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& input) const override;
};

class TF_Options final : public QWidget {
  Q_OBJECT

 public:
  explicit TF_Options(QWidget* parent = nullptr);

  // Writes the section when the window is shown at program end.
  void SaveIfShown();

  // What the controls hold now, and the controls set to hold the values.
  frontend::TOptionValues Values() const;
  void SetValues(const frontend::TOptionValues& values);

  TErrorReporter ShowException;

  QTabWidget* TabbedNotebook1;
  // Extract page
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox3;
  QLineEdit* Edit3;
  // Add page
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QCheckBox* CheckBox5;
  QRadioButton* RadioButton5;
  QRadioButton* RadioButton6;
  QRadioButton* RadioButton7;
  QCheckBox* CheckBox6;
  QCheckBox* CheckBox7;
  QCheckBox* CheckBox8;
  // Split page
  TSpinEdit* SpinEdit1;
  // Password page
  QCheckBox* CheckBox2;
  QLineEdit* Edit2;

  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadSection();
  void SaveSection(bool visible);
  // The check box or radio button that stands for the control; nothing for a text control.
  QAbstractButton* Button(frontend::TOptionControl control) const;
  QLineEdit* TextBox(frontend::TOptionControl control) const;

  TFormStorage storage_;
  bool loaded_ = false;  // the section is written only after it was loaded in this run
};

}  // namespace qvx::ui
