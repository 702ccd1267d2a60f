/*
 * Builds the Options window, a fixed-size four-page tab form, and gives the split size a spin box
 * that keeps typed text until it is committed. Every control takes its geometry from
 * kOptionsWindowControls. Values and SetValues copy the whole form to and from a
 * frontend::TOptionValues. They walk OptionSettings() and map each control id to its widget
 * through Button, then TextBox. The form is reloaded from its settings section on each
 * non-spontaneous show and written on close or at program end. No write happens until a load has
 * been attempted, so the defaults set in the constructor cannot overwrite stored settings.
 */
#include "ui/QVXOptions1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTabBar>
#include <exception>

#include "frontend/FormControls.h"
#include "ui/FontLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

using frontend::TOptionControl;

using frontend::kOptionsWindowControls;

// Sets the geometry from the layout entry and returns the same pointer, so a widget can be
// created, placed and stored in one expression.
template <typename Control>
Control* Place(Control* control, const frontend::TControl& layout) {
  const frontend::TPlace& p = layout.place;
  control->setGeometry(p.x, p.y, p.width, p.height);
  return control;
}

QGroupBox* GroupBox(QWidget* page, const frontend::TControl& layout) {
  return Place(new QGroupBox(QString::fromLatin1(layout.caption), page), layout);
}

// The caption comes from the option setting table rather than from the layout entry, so a check
// box or radio button is labelled the same wherever its setting is described.
QString Caption(TOptionControl control) {
  return QString::fromLatin1(frontend::OptionSetting(control).caption);
}

// Used for both QCheckBox and QRadioButton; the caption comes from the setting and the geometry
// from the layout.
template <typename Button>
Button* OptionButton(TOptionControl control, QWidget* parent, const frontend::TControl& layout) {
  return Place(new Button(Caption(control), parent), layout);
}

}  // namespace

// Any character other than a digit, a sign or the locale's decimal point makes the input Invalid,
// and the keystroke is refused. Anything else stays Intermediate until the whole text parses as an
// integer within range. For example, "1.5" passes the character test but fails toLongLong, and
// empty input also stays Intermediate, so the text is kept as typed until fixup runs.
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

// Parsing is left to frontend::SplitSizeValue on the trimmed text, so the box reads typed text the
// same way SetValues reads stored text.
int TSpinEdit::valueFromText(const QString& text) const {
  return frontend::SplitSizeValue(ToStdString(text.trimmed()));
}

// Replaces the typed text with the number SplitSizeValue makes of it; the correction mode set in
// the constructor then brings that number into range.
void TSpinEdit::fixup(QString& input) const {
  input = QString::number(valueFromText(input));
}

// The flags give a titled window with system menu, minimise and close buttons but no maximise
// button.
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

  const frontend::TOptionsWindowControls& c = kOptionsWindowControls;
  TabbedNotebook1 = Place(new QTabWidget(this), c.TabbedNotebook1);
  QFont tabFont = font;
  tabFont.setPointSize(9);
  // Only the tab captions use 9 points; the page contents keep the 8-point window font.
  TabbedNotebook1->tabBar()->setFont(tabFont);

  // Pages are created without a parent; addTab makes the tab widget their owner.
  auto* extract = new QWidget();
  QGroupBox* command = GroupBox(extract, c.ExtractCommandBox);
  RadioButton1 = OptionButton<QRadioButton>(TOptionControl::RadioButton1, command, c.RadioButton1);
  RadioButton2 = OptionButton<QRadioButton>(TOptionControl::RadioButton2, command, c.RadioButton2);
  // The files group box is created inline as Edit1's parent, and no pointer to it is kept.
  Edit1 = Place(new QLineEdit(GroupBox(extract, c.FilesBox)), c.Edit1);
  CheckBox1 = OptionButton<QCheckBox>(TOptionControl::CheckBox1, extract, c.CheckBox1);
  QGroupBox* errorLog = GroupBox(extract, c.ErrorLogBox);
  CheckBox3 = OptionButton<QCheckBox>(TOptionControl::CheckBox3, errorLog, c.CheckBox3);
  Edit3 = Place(new QLineEdit(errorLog), c.Edit3);
  // The order of the addTab calls fixes the tab indices that kOptionPageCaptions and the stored
  // page index refer to.
  TabbedNotebook1->addTab(extract, QString::fromLatin1(frontend::kOptionPageCaptions[0]));

  auto* add = new QWidget();
  QGroupBox* addCommand = GroupBox(add, c.AddCommandBox);
  RadioButton3 =
      OptionButton<QRadioButton>(TOptionControl::RadioButton3, addCommand, c.RadioButton3);
  RadioButton4 =
      OptionButton<QRadioButton>(TOptionControl::RadioButton4, addCommand, c.RadioButton4);
  QGroupBox* level = GroupBox(add, c.LevelBox);
  RadioButton5 = OptionButton<QRadioButton>(TOptionControl::RadioButton5, level, c.RadioButton5);
  RadioButton6 = OptionButton<QRadioButton>(TOptionControl::RadioButton6, level, c.RadioButton6);
  RadioButton7 = OptionButton<QRadioButton>(TOptionControl::RadioButton7, level, c.RadioButton7);
  CheckBox5 = OptionButton<QCheckBox>(TOptionControl::CheckBox5, add, c.CheckBox5);
  QGroupBox* attributes = GroupBox(add, c.AttributesBox);
  CheckBox6 = OptionButton<QCheckBox>(TOptionControl::CheckBox6, attributes, c.CheckBox6);
  CheckBox7 = OptionButton<QCheckBox>(TOptionControl::CheckBox7, attributes, c.CheckBox7);
  CheckBox8 = OptionButton<QCheckBox>(TOptionControl::CheckBox8, attributes, c.CheckBox8);
  TabbedNotebook1->addTab(add, QString::fromLatin1(frontend::kOptionPageCaptions[1]));

  auto* split = new QWidget();
  Place(new QLabel(QString::fromLatin1(c.SplitSizeLabel.caption), split), c.SplitSizeLabel);
  SpinEdit1 = Place(new TSpinEdit(split), c.SpinEdit1);
  SpinEdit1->setRange(frontend::kSplitSizeMinimum, frontend::kSplitSizeMaximum);
  SpinEdit1->setSingleStep(frontend::kSplitSizeStep);
  // An out-of-range commit snaps to the nearer bound, and with keyboard tracking off no value
  // change is signalled per keystroke.
  SpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  SpinEdit1->setKeyboardTracking(false);
  Place(new QLabel(QString::fromLatin1(c.SplitUnitLabel.caption), split), c.SplitUnitLabel);
  TabbedNotebook1->addTab(split, QString::fromLatin1(frontend::kOptionPageCaptions[2]));

  auto* password = new QWidget();
  QGroupBox* passwordBox = GroupBox(password, c.PasswordBox);
  CheckBox2 = OptionButton<QCheckBox>(TOptionControl::CheckBox2, passwordBox, c.CheckBox2);
  Edit2 = Place(new QLineEdit(passwordBox), c.Edit2);
  TabbedNotebook1->addTab(password, QString::fromLatin1(frontend::kOptionPageCaptions[3]));

  Button1 = Place(new QPushButton(QString::fromLatin1(c.Button1.caption), this), c.Button1);
  Button2 = Place(new QPushButton(QString::fromLatin1(c.Button2.caption), this), c.Button2);
  connect(Button1, &QPushButton::clicked, this, &TF_Options::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_Options::Button2Click);
  FitToFont(*this);
  // Centred again because FitToFont may change the size that the first centring used.
  CentreOnScreen(*this);

  // Fills the controls with default values; loaded_ is still false, so nothing is written yet.
  SetValues(frontend::TOptionValues());
}

// Closing runs closeEvent, which writes the section; the window has no cancel.
void TF_Options::Button1Click() {
  close();
}

void TF_Options::Button2Click() {
  // Reset works on a copy of what the form now shows, so anything Reset does not change keeps its
  // current value.
  frontend::TOptionValues values = Values();
  values.Reset();
  SetValues(values);
}

// Null for every id not listed here; Values and SetValues then try TextBox for that id.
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

// Settings that are neither a button nor a text box are skipped. The spin box is read as raw text,
// so a value that was typed but not committed is stored as typed.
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
      // Text is only assigned when it differs, so an unchanged box keeps its cursor and undo
      // history.
      if (box->text() != text) box->setText(text);
    }
  }
  // The split size box keeps a text as typed until a value is assigned to it.
  const std::string& splitSize = values.Text(TOptionControl::SpinEdit1);
  // setValue replaces typed text with a formatted number, so it runs only when the stored text
  // differs. For example, "1.5" typed and stored as "1.5" is left alone.
  if (ToStdString(SpinEdit1->text()) != splitSize) {
    SpinEdit1->setValue(frontend::SplitSizeValue(splitSize));
  }
  TabbedNotebook1->setCurrentIndex(values.PageIndex());
}

// Only a show caused by show() reloads; a spontaneous show from the window system, such as
// restoring from minimised, does not.
void TF_Options::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) LoadSection();
}

void TF_Options::closeEvent(QCloseEvent* event) {
  SaveSection(false);
  QWidget::closeEvent(event);
}

// Passes true so the stored placement records the window as open at program end.
void TF_Options::SaveIfShown() {
  if (isVisible()) SaveSection(true);
}

void TF_Options::LoadSection() {
  try {
    // Set before loading, so a later save still runs when loading fails or throws.
    loaded_ = true;
    if (!storage_.LoadPlacement()) return;
    // Starts from the current controls, so keys missing from the section keep the values already
    // shown.
    frontend::TOptionValues values = Values();
    frontend::LoadOptionKeys(storage_.Section(), values);
    SetValues(values);
  } catch (const std::exception& error) {
    ShowException(error.what());
  }
}

// Nothing is written before the first load, which protects stored settings from the constructor's
// defaults.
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
