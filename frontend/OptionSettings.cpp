/*
 * Holds the Options window's table of controls, built once and indexed by control, and the values
 * those controls show. TOptionValues keeps two arrays indexed by control: check states for Checked
 * controls, texts for Text and Integer controls, both filled from the table's built-in values.
 * Loading and saving walk the table in its order and skip the password controls, whose key is
 * empty. Integer keys pass through SetPageIndex or SplitSizeValue, so what is loaded or written
 * stays in range.
 */
#include "frontend/OptionSettings.h"

#include <algorithm>
#include <charconv>

#include "cli/CommandProcessor.h"
#include "engine/EngineTexts.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::frontend {

namespace {

using C = TOptionControl;
using F = TValueFormat;
using P = TOptionPage;

// Radio button groups: the Extract command, the Add command, the compression level.
constexpr int kExtractCommandGroup = 1;
// Group numbers above 0; SetChecked clears every control sharing the number.
constexpr int kAddCommandGroup = 2;
constexpr int kLevelGroup = 3;

// The enum value is the table position, which holds only while the table rows stay in enum order.
std::size_t Index(TOptionControl control) {
  return static_cast<std::size_t>(control);
}

std::vector<TOptionSetting> MakeSettings() {
  // The built-in split size is held as decimal text, like every Integer value.
  const std::string splitSize = std::to_string(kDefaultSplitSize);
  // In the order of TOptionControl, so that the table is indexed by control.
  return {
      {C::Edit1, "Edit1", "Edit1_Text", F::Text, P::Extract, 0, "*.*", true, ""},
      {C::Edit3, "Edit3", "Edit3_Text", F::Text, P::Extract, 0,
       platform::ToDisplayText(texts::kDefaultErrorLogFileName), false, ""},
      {C::CheckBox1, "CheckBox1", "CheckBox1_Checked", F::Checked, P::Extract, 0, "False", true,
       "refresh only same or older files (-&o)"},
      {C::CheckBox3, "CheckBox3", "CheckBox3_Checked", F::Checked, P::Extract, 0, "False", true,
       "Use error log file (-t)"},
      {C::CheckBox6, "CheckBox6", "CheckBox6_Checked", F::Checked, P::Add, 0, "False", true,
       "hidden (-&h)"},
      {C::CheckBox7, "CheckBox7", "CheckBox7_Checked", F::Checked, P::Add, 0, "False", true,
       "system (-&s)"},
      {C::CheckBox8, "CheckBox8", "CheckBox8_Checked", F::Checked, P::Add, 0, "False", true,
       "read only (-&r)"},
      {C::RadioButton1, "RadioButton1", "RadioButton1_Checked", F::Checked, P::Extract,
       kExtractCommandGroup, "True", true, "extract withouth path (&e)"},
      {C::RadioButton2, "RadioButton2", "RadioButton2_Checked", F::Checked, P::Extract,
       kExtractCommandGroup, "False", true, "extract with path (&x)"},
      {C::RadioButton3, "RadioButton3", "RadioButton3_Checked", F::Checked, P::Add,
       kAddCommandGroup, "False", true, "add with paths (&a)"},
      {C::RadioButton4, "RadioButton4", "RadioButton4_Checked", F::Checked, P::Add,
       kAddCommandGroup, "True", true, "add without paths (&b)"},
      {C::RadioButton5, "RadioButton5", "RadioButton5_Checked", F::Checked, P::Add, kLevelGroup,
       "False", true, "maximum compress (-&m)"},
      {C::RadioButton6, "RadioButton6", "RadioButton6_Checked", F::Checked, P::Add, kLevelGroup,
       "True", true, "default compress"},
      {C::RadioButton7, "RadioButton7", "RadioButton7_Checked", F::Checked, P::Add, kLevelGroup,
       "False", true, "fastest compress (-&f)"},
      {C::SpinEdit1, "SpinEdit1", "SpinEdit1_Value", F::Integer, P::Split, 0, splitSize, true, ""},
      {C::TabbedNotebook1, "TabbedNotebook1", "TabbedNotebook1_PageIndex", F::Integer, P::None, 0,
       "0", true, ""},
      {C::CheckBox5, "CheckBox5", "CheckBox5_Checked", F::Checked, P::Add, 0, "False", true,
       "refresh only same or older files (-&o)"},
      {C::CheckBox2, "CheckBox2", "", F::Checked, P::Password, 0, "False", true,
       "Use password (-p)"},
      {C::Edit2, "Edit2", "", F::Text, P::Password, 0, "", false, ""},
  };
}

}  // namespace

const std::vector<TOptionSetting>& OptionSettings() {
  // Built on first use and kept for the program's life; every lookup indexes this one vector.
  static const std::vector<TOptionSetting> settings = MakeSettings();
  return settings;
}

const TOptionSetting& OptionSetting(TOptionControl control) {
  return OptionSettings()[Index(control)];
}

TOptionValues::TOptionValues() {
  for (const TOptionSetting& setting : OptionSettings()) {
    if (setting.format == F::Checked) {
      // Only the exact text "True" gives a checked control.
      checked_[Index(setting.control)] = setting.builtIn == "True";
    } else {
      // Integer controls keep their value as text too: "0" for the notebook, the default split
      // size for the spin edit.
      text_[Index(setting.control)] = setting.builtIn;
    }
  }
}

bool TOptionValues::Checked(TOptionControl control) const {
  return checked_[Index(control)];
}

void TOptionValues::SetChecked(TOptionControl control, bool checked) {
  // The group's clearing includes the control itself, which is then set: selecting RadioButton5
  // clears 5, 6 and 7, then sets 5.
  const int group = OptionSetting(control).radioGroup;
  if (checked && group != 0) {
    for (const TOptionSetting& setting : OptionSettings()) {
      if (setting.radioGroup == group) checked_[Index(setting.control)] = false;
    }
  }
  checked_[Index(control)] = checked;
}

const std::string& TOptionValues::Text(TOptionControl control) const {
  return text_[Index(control)];
}

void TOptionValues::SetText(TOptionControl control, std::string text) {
  text_[Index(control)] = std::move(text);
}

int TOptionValues::PageIndex() const {
  // A text that is not read as a number gives page 0.
  return DecimalInteger(Text(C::TabbedNotebook1)).value_or(0);
}

void TOptionValues::SetPageIndex(int page) {
  // An out-of-range page leaves the page shown as it was.
  if (page >= 0 && page < kOptionPageCount) SetText(C::TabbedNotebook1, std::to_string(page));
}

void TOptionValues::Reset() {
  // A fresh object supplies the built-in values to copy.
  const TOptionValues builtIn;
  for (const TOptionSetting& setting : OptionSettings()) {
    // Edit3 and Edit2 are marked false, so the error log name and the password survive the reset.
    if (!setting.reset) continue;
    checked_[Index(setting.control)] = builtIn.checked_[Index(setting.control)];
    text_[Index(setting.control)] = builtIn.text_[Index(setting.control)];
  }
}

int SplitSizeValue(const std::string& text) {
  std::string_view digits = platform::TrimBlanks(text);
  // from_chars takes no leading plus, so "+2000" is read as 2000.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Empty text or trailing characters give the minimum: "12kb" gives 1000.
  if (digits.empty() || end != digits.data() + digits.size()) return kSplitSizeMinimum;
  // A number too long for any integer still lies beyond the nearer limit.
  if (error == std::errc::result_out_of_range) {
    // from_chars consumes every digit even on overflow, so the end check passes; "99999999999"
    // gives 999999999.
    return digits.front() == '-' ? kSplitSizeMinimum : kSplitSizeMaximum;
  }
  if (error != std::errc()) return kSplitSizeMinimum;
  // "500" gives 1000 and "1234567890" gives 999999999.
  return static_cast<int>(std::clamp<long long>(value, kSplitSizeMinimum, kSplitSizeMaximum));
}

void LoadOptionKeys(const TSettingsSection& section, TOptionValues& values) {
  for (const TOptionSetting& setting : OptionSettings()) {
    if (setting.key.empty()) continue;
    switch (setting.format) {
      case F::Text:
        // The text is taken as stored, without trimming.
        if (const auto text = section.Read(setting.key)) values.SetText(setting.control, *text);
        break;
      case F::Checked:
        if (const auto checked = section.ReadChecked(setting.key)) {
          // Through SetChecked, so if two radio buttons of a group are stored True, the later one
          // in the table wins; if both are False, the group ends with none selected.
          values.SetChecked(setting.control, *checked);
        }
        break;
      case F::Integer: {
        const auto number = section.ReadInteger(setting.key);
        if (!number) break;
        if (setting.control == C::TabbedNotebook1) {
          values.SetPageIndex(*number);
        } else {
          // Sent through the text form to reuse the clamping: a stored 50 becomes "1000".
          values.SetText(setting.control, std::to_string(SplitSizeValue(std::to_string(*number))));
        }
        break;
      }
    }
  }
}

void SaveOptionKeys(TSettingsSection& section, const TOptionValues& values) {
  for (const TOptionSetting& setting : OptionSettings()) {
    if (setting.key.empty()) continue;
    switch (setting.format) {
      case F::Text:
        section.Write(setting.key, values.Text(setting.control));
        break;
      case F::Checked:
        section.WriteChecked(setting.key, values.Checked(setting.control));
        break;
      case F::Integer:
        // The split size is written clamped, even when the box holds an out-of-range or
        // non-numeric text.
        section.WriteInteger(setting.key, setting.control == C::TabbedNotebook1
                                              ? values.PageIndex()
                                              : SplitSizeValue(values.Text(setting.control)));
        break;
    }
  }
}

}  // namespace qvx::frontend
