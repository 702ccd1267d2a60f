#include "ui/QVXOptions1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTabBar>
#include <exception>

#include "ui/FontLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

using frontend::TOptionControl;

template <typename Control>
Control* Place(Control* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, width, height);
  return control;
}

QGroupBox* GroupBox(QWidget* page, const char* title, int x, int y, int width, int height) {
  return Place(new QGroupBox(QString::fromLatin1(title), page), x, y, width, height);
}

}  // namespace

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  const QChar decimalPoint = locale().decimalPoint().front();
  for (const QChar c : input) {
    if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != decimalPoint) {
      return QValidator::Invalid;
    }
  }
  bool ok = false;
  const qlonglong value = input.toLongLong(&ok);
  return ok && value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
}

int TSpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok) return minimum();
  return static_cast<int>(std::clamp<qlonglong>(value, minimum(), maximum()));
}

void TSpinEdit::fixup(QString& input) const {
  input = QString::number(valueFromText(input));
}

TF_Options::TF_Options(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      storage_(*this, frontend::kOptionsSection, true) {
  setWindowTitle(QString::fromLatin1(frontend::kOptionsCaption));
  setFixedSize(frontend::kOptionsClientSize.width, frontend::kOptionsClientSize.height);
  CentreOnScreen(*this);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);
  ShowException = MessageBoxReporter(this);

  TabbedNotebook1 = Place(new QTabWidget(this), 0, 4, 349, 237);
  QFont tabFont = font;
  tabFont.setPointSize(9);
  TabbedNotebook1->tabBar()->setFont(tabFont);

  auto* extract = new QWidget();
  QGroupBox* command = GroupBox(extract, "Command", 4, 8, 173, 69);
  RadioButton1 = Place(new QRadioButton(QStringLiteral("extract withouth path (&e)"), command), 8,
                       18, 160, 20);
  RadioButton2 =
      Place(new QRadioButton(QStringLiteral("extract with path (&x)"), command), 8, 42, 160, 20);
  QGroupBox* files = GroupBox(extract, "Files ", 4, 84, 173, 49);
  Edit1 = Place(new QLineEdit(files), 8, 18, 157, 21);
  CheckBox1 =
      Place(new QCheckBox(QStringLiteral("refresh only same or older files (-&o)"), extract), 12,
            152, 280, 20);
  QGroupBox* errorLog = GroupBox(extract, "", 192, 76, 141, 57);
  CheckBox3 =
      Place(new QCheckBox(QStringLiteral("Use error log file (-t)"), errorLog), 8, 4, 130, 18);
  Edit3 = Place(new QLineEdit(errorLog), 8, 26, 125, 21);
  TabbedNotebook1->addTab(extract, QString::fromLatin1(frontend::kOptionPageCaptions[0]));

  auto* add = new QWidget();
  QGroupBox* addCommand = GroupBox(add, "Command", 8, 8, 161, 69);
  RadioButton3 =
      Place(new QRadioButton(QStringLiteral("add with paths (&a)"), addCommand), 8, 18, 148, 20);
  RadioButton4 =
      Place(new QRadioButton(QStringLiteral("add without paths (&b)"), addCommand), 8, 42, 148, 20);
  QGroupBox* level = GroupBox(add, "Compress level", 8, 84, 161, 87);
  RadioButton5 =
      Place(new QRadioButton(QStringLiteral("maximum compress (-&m)"), level), 8, 18, 148, 20);
  RadioButton6 = Place(new QRadioButton(QStringLiteral("default compress"), level), 8, 40, 148, 20);
  RadioButton7 =
      Place(new QRadioButton(QStringLiteral("fastest compress (-&f)"), level), 8, 62, 148, 20);
  CheckBox5 = Place(new QCheckBox(QStringLiteral("refresh only same or older files (-&o)"), add),
                    14, 181, 280, 20);
  QGroupBox* attributes = GroupBox(add, " Without files attr", 193, 84, 141, 89);
  CheckBox6 = Place(new QCheckBox(QStringLiteral("hidden (-&h)"), attributes), 8, 18, 125, 20);
  CheckBox7 = Place(new QCheckBox(QStringLiteral("system (-&s)"), attributes), 8, 40, 125, 20);
  CheckBox8 = Place(new QCheckBox(QStringLiteral("read only (-&r)"), attributes), 8, 62, 125, 20);
  TabbedNotebook1->addTab(add, QString::fromLatin1(frontend::kOptionPageCaptions[1]));

  auto* split = new QWidget();
  Place(new QLabel(QStringLiteral("Split file size"), split), 16, 31, 82, 17);
  SpinEdit1 = Place(new TSpinEdit(split), 100, 28, 97, 23);
  SpinEdit1->setRange(frontend::kSplitSizeMinimum, frontend::kSplitSizeMaximum);
  SpinEdit1->setSingleStep(frontend::kSplitSizeStep);
  SpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  SpinEdit1->setKeyboardTracking(false);
  Place(new QLabel(QStringLiteral("bytes  (-@)"), split), 204, 31, 80, 17);
  TabbedNotebook1->addTab(split, QString::fromLatin1(frontend::kOptionPageCaptions[2]));

  auto* password = new QWidget();
  QGroupBox* passwordBox = GroupBox(password, "", 132, 12, 141, 53);
  CheckBox2 = Place(new QCheckBox(QStringLiteral("Use password (-p)"), passwordBox), 8, 4, 125, 18);
  Edit2 = Place(new QLineEdit(passwordBox), 8, 24, 125, 21);
  TabbedNotebook1->addTab(password, QString::fromLatin1(frontend::kOptionPageCaptions[3]));

  Button1 = Place(new QPushButton(QStringLiteral("O&K"), this), 192, 248, 75, 25);
  Button2 = Place(new QPushButton(QStringLiteral("default"), this), 272, 248, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TF_Options::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_Options::Button2Click);
  FitToFont(*this);
  CentreOnScreen(*this);

  SetValues(frontend::TOptionValues());
}

void TF_Options::Button1Click() {
  close();
}

void TF_Options::Button2Click() {
  frontend::TOptionValues values = Values();
  values.Reset();
  SetValues(values);
}

QAbstractButton* TF_Options::Button(TOptionControl control) const {
  switch (control) {
    case TOptionControl::CheckBox1:
      return CheckBox1;
    case TOptionControl::CheckBox2:
      return CheckBox2;
    case TOptionControl::CheckBox3:
      return CheckBox3;
    case TOptionControl::CheckBox5:
      return CheckBox5;
    case TOptionControl::CheckBox6:
      return CheckBox6;
    case TOptionControl::CheckBox7:
      return CheckBox7;
    case TOptionControl::CheckBox8:
      return CheckBox8;
    case TOptionControl::RadioButton1:
      return RadioButton1;
    case TOptionControl::RadioButton2:
      return RadioButton2;
    case TOptionControl::RadioButton3:
      return RadioButton3;
    case TOptionControl::RadioButton4:
      return RadioButton4;
    case TOptionControl::RadioButton5:
      return RadioButton5;
    case TOptionControl::RadioButton6:
      return RadioButton6;
    case TOptionControl::RadioButton7:
      return RadioButton7;
    default:
      return nullptr;
  }
}

QLineEdit* TF_Options::TextBox(TOptionControl control) const {
  switch (control) {
    case TOptionControl::Edit1:
      return Edit1;
    case TOptionControl::Edit2:
      return Edit2;
    case TOptionControl::Edit3:
      return Edit3;
    default:
      return nullptr;
  }
}

frontend::TOptionValues TF_Options::Values() const {
  frontend::TOptionValues values;
  for (const frontend::TOptionSetting& setting : frontend::OptionSettings()) {
    if (const QAbstractButton* button = Button(setting.control)) {
      values.SetChecked(setting.control, button->isChecked());
    } else if (const QLineEdit* box = TextBox(setting.control)) {
      values.SetText(setting.control, ToStdString(box->text()));
    }
  }
  values.SetText(TOptionControl::SpinEdit1, ToStdString(SpinEdit1->text()));
  values.SetPageIndex(TabbedNotebook1->currentIndex());
  return values;
}

void TF_Options::SetValues(const frontend::TOptionValues& values) {
  for (const frontend::TOptionSetting& setting : frontend::OptionSettings()) {
    if (QAbstractButton* button = Button(setting.control)) {
      // An exclusive radio button refuses to be cleared; a group may end with none selected.
      const bool exclusive = button->autoExclusive();
      button->setAutoExclusive(false);
      button->setChecked(values.Checked(setting.control));
      button->setAutoExclusive(exclusive);
    } else if (QLineEdit* box = TextBox(setting.control)) {
      const QString text = ToQString(values.Text(setting.control));
      if (box->text() != text) box->setText(text);
    }
  }
  // The split size box keeps a text as typed until a value is assigned to it.
  const std::string& splitSize = values.Text(TOptionControl::SpinEdit1);
  if (ToStdString(SpinEdit1->text()) != splitSize) {
    SpinEdit1->setValue(frontend::SplitSizeValue(splitSize));
  }
  TabbedNotebook1->setCurrentIndex(values.PageIndex());
}

void TF_Options::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) LoadSection();
}

void TF_Options::closeEvent(QCloseEvent* event) {
  SaveSection(false);
  QWidget::closeEvent(event);
}

void TF_Options::SaveIfShown() {
  if (isVisible()) SaveSection(true);
}

void TF_Options::LoadSection() {
  try {
    loaded_ = true;
    if (!storage_.LoadPlacement()) return;
    frontend::TOptionValues values = Values();
    frontend::LoadOptionKeys(storage_.Section(), values);
    SetValues(values);
  } catch (const std::exception& error) {
    ShowException(error.what());
  }
}

void TF_Options::SaveSection(bool visible) {
  if (!loaded_) return;
  try {
    storage_.SavePlacement(visible);
    frontend::SaveOptionKeys(storage_.Section(), Values());
  } catch (const std::exception& error) {
    ShowException(error.what());
  }
}

}  // namespace qvx::ui
