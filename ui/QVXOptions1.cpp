#include "ui/QVXOptions1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTabBar>
#include <exception>

#include "engine/EngineTexts.h"
#include "ui/FontLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

constexpr int kSplitSizeBuiltIn = 1456000;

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
      storage_(*this, "TF_Options", true) {
  setWindowTitle(QStringLiteral("Options"));
  setFixedSize(349, 276);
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
  TabbedNotebook1->addTab(extract, QStringLiteral("Extract"));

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
  TabbedNotebook1->addTab(add, QStringLiteral("Add"));

  auto* split = new QWidget();
  Place(new QLabel(QStringLiteral("Split file size"), split), 16, 31, 82, 17);
  SpinEdit1 = Place(new TSpinEdit(split), 100, 28, 97, 23);
  SpinEdit1->setRange(1000, 999999999);
  SpinEdit1->setSingleStep(1000);
  SpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  SpinEdit1->setKeyboardTracking(false);
  Place(new QLabel(QStringLiteral("bytes  (-@)"), split), 204, 31, 80, 17);
  TabbedNotebook1->addTab(split, QStringLiteral("Split"));

  auto* password = new QWidget();
  QGroupBox* passwordBox = GroupBox(password, "", 132, 12, 141, 53);
  CheckBox2 = Place(new QCheckBox(QStringLiteral("Use password (-p)"), passwordBox), 8, 4, 125, 18);
  Edit2 = Place(new QLineEdit(passwordBox), 8, 24, 125, 21);
  TabbedNotebook1->addTab(password, QStringLiteral("Password"));

  Button1 = Place(new QPushButton(QStringLiteral("O&K"), this), 192, 248, 75, 25);
  Button2 = Place(new QPushButton(QStringLiteral("default"), this), 272, 248, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TF_Options::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_Options::Button2Click);
  FitToFont(*this);
  CentreOnScreen(*this);

  // The built-in values: those of the "default" button, and the error log name.
  Button2Click();
  Edit3->setText(ForDisplay(texts::kDefaultErrorLogFileName));
}

void TF_Options::Button1Click() {
  close();
}

void TF_Options::Button2Click() {
  RadioButton1->setChecked(true);
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  CheckBox3->setChecked(false);
  Edit1->setText(QStringLiteral("*.*"));
  RadioButton4->setChecked(true);
  RadioButton6->setChecked(true);
  CheckBox5->setChecked(false);
  CheckBox6->setChecked(false);
  CheckBox7->setChecked(false);
  CheckBox8->setChecked(false);
  SpinEdit1->setValue(kSplitSizeBuiltIn);
  TabbedNotebook1->setCurrentIndex(0);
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
    storage_.Open();
    loaded_ = true;
    if (!storage_.LoadPlacement()) return;
    if (const auto text = storage_.Read("Edit1_Text")) Edit1->setText(ToQString(*text));
    if (const auto text = storage_.Read("Edit3_Text")) Edit3->setText(ToQString(*text));
    storage_.LoadChecked("CheckBox1_Checked", *CheckBox1);
    storage_.LoadChecked("CheckBox3_Checked", *CheckBox3);
    storage_.LoadChecked("CheckBox6_Checked", *CheckBox6);
    storage_.LoadChecked("CheckBox7_Checked", *CheckBox7);
    storage_.LoadChecked("CheckBox8_Checked", *CheckBox8);
    storage_.LoadChecked("RadioButton1_Checked", *RadioButton1);
    storage_.LoadChecked("RadioButton2_Checked", *RadioButton2);
    storage_.LoadChecked("RadioButton3_Checked", *RadioButton3);
    storage_.LoadChecked("RadioButton4_Checked", *RadioButton4);
    storage_.LoadChecked("RadioButton5_Checked", *RadioButton5);
    storage_.LoadChecked("RadioButton6_Checked", *RadioButton6);
    storage_.LoadChecked("RadioButton7_Checked", *RadioButton7);
    if (const auto value = storage_.ReadInteger("SpinEdit1_Value")) SpinEdit1->setValue(*value);
    if (const auto page = storage_.ReadInteger("TabbedNotebook1_PageIndex");
        page && *page >= 0 && *page < TabbedNotebook1->count()) {
      TabbedNotebook1->setCurrentIndex(*page);
    }
    storage_.LoadChecked("CheckBox5_Checked", *CheckBox5);
  } catch (const std::exception& error) {
    ShowException(error.what());
  }
}

void TF_Options::SaveSection(bool visible) {
  if (!loaded_) return;
  try {
    storage_.Open();
    storage_.SavePlacement(visible);
    storage_.Write("Edit1_Text", ToStdString(Edit1->text()));
    storage_.Write("Edit3_Text", ToStdString(Edit3->text()));
    storage_.WriteChecked("CheckBox1_Checked", *CheckBox1);
    storage_.WriteChecked("CheckBox3_Checked", *CheckBox3);
    storage_.WriteChecked("CheckBox6_Checked", *CheckBox6);
    storage_.WriteChecked("CheckBox7_Checked", *CheckBox7);
    storage_.WriteChecked("CheckBox8_Checked", *CheckBox8);
    storage_.WriteChecked("RadioButton1_Checked", *RadioButton1);
    storage_.WriteChecked("RadioButton2_Checked", *RadioButton2);
    storage_.WriteChecked("RadioButton3_Checked", *RadioButton3);
    storage_.WriteChecked("RadioButton4_Checked", *RadioButton4);
    storage_.WriteChecked("RadioButton5_Checked", *RadioButton5);
    storage_.WriteChecked("RadioButton6_Checked", *RadioButton6);
    storage_.WriteChecked("RadioButton7_Checked", *RadioButton7);
    storage_.Write("SpinEdit1_Value", std::to_string(SpinEdit1->value()));
    storage_.Write("TabbedNotebook1_PageIndex", std::to_string(TabbedNotebook1->currentIndex()));
    storage_.WriteChecked("CheckBox5_Checked", *CheckBox5);
  } catch (const std::exception& error) {
    ShowException(error.what());
  }
}

}  // namespace qvx::ui
