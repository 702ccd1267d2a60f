#pragma once
// The Options window's settings apart from any toolkit. A front end calls this to know which
// controls the window has (one table: key, section, value format, page, built-in value), to hold
// what the controls show in a TOptionValues, to reset them ("default" button) and to load and save
// them in the settings file. Command words are built from a TOptionValues (CommandWords.h).
//
// Texts are held as the control shows them: native paths on this system (see
// platform::ToDisplayText), in the engine's encoding (UTF-8 on POSIX, the ANSI code page on
// Windows).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frontend/SettingsSection.h"

namespace qvx::frontend {

// The controls of the Options window, named by their component names.
enum class TOptionControl {
  Edit1,            // Extract page: file mask
  Edit3,            // Extract page: error log file name
  CheckBox1,        // Extract page: refresh only same or older files (-o)
  CheckBox3,        // Extract page: use error log file (-t)
  CheckBox6,        // Add page: without hidden files (-h)
  CheckBox7,        // Add page: without system files (-s)
  CheckBox8,        // Add page: without read-only files (-r)
  RadioButton1,     // Extract page: extract without path (e)
  RadioButton2,     // Extract page: extract with path (x)
  RadioButton3,     // Add page: add with paths (a)
  RadioButton4,     // Add page: add without paths (b)
  RadioButton5,     // Add page: maximum compress (-m)
  RadioButton6,     // Add page: default compress
  RadioButton7,     // Add page: fastest compress (-f)
  SpinEdit1,        // Split page: split size in bytes (-@)
  TabbedNotebook1,  // the page shown
  CheckBox5,        // Add page: refresh only same or older files (-o)
  CheckBox2,        // Password page: use password (-p)
  Edit2,            // Password page: the password
};
inline constexpr int kOptionControlCount = static_cast<int>(TOptionControl::Edit2) + 1;

// How a control's value is held and written to the settings file.
enum class TValueFormat {
  Text,     // the text, written with blanks at either end removed
  Checked,  // "True" or "False"
  Integer,  // a decimal integer
};

// The pages of the notebook, in their order; a control's page index is its tab index.
enum class TOptionPage { Extract = 0, Add = 1, Split = 2, Password = 3, None = -1 };
inline constexpr int kOptionPageCount = 4;
inline constexpr std::array<const char*, kOptionPageCount> kOptionPageCaptions = {
    "Extract", "Add", "Split", "Password"};

inline constexpr const char* kOptionsSection = "TF_Options";

// The split size box's range and its step; the size that needs no "-@" word.
inline constexpr int kSplitSizeMinimum = 1000;
inline constexpr int kSplitSizeMaximum = 999999999;
inline constexpr int kSplitSizeStep = 1000;

struct TOptionSetting {
  TOptionControl control;
  const char* name;  // the component name
  // The key in the Options section; empty for the password controls, which are never stored.
  std::string key;
  TValueFormat format;
  TOptionPage page;  // None for the notebook itself
  // Radio buttons of one group box share a group number above 0; 0 for every other control.
  int radioGroup;
  // The value at creation: "True"/"False", a text, or a decimal integer.
  std::string builtIn;
  // True when the "default" button sets the built-in value again.
  bool reset;
  // The check box's or radio button's caption; empty for the other controls.
  const char* caption;
};

// Every control, stored ones first in the order they are written to the settings file.
const std::vector<TOptionSetting>& OptionSettings();
const TOptionSetting& OptionSetting(TOptionControl control);

// What the Options window's controls hold. Radio buttons behave as in their group box: selecting
// one clears the others of its group.
class TOptionValues {
 public:
  // The built-in values.
  TOptionValues();

  bool Checked(TOptionControl control) const;
  // A radio button set to true clears the others of its group; set to false it clears only
  // itself, so a group may end with no button selected.
  void SetChecked(TOptionControl control, bool checked);

  // The text of a text box, or of the split size box as typed, or the page index as a number.
  const std::string& Text(TOptionControl control) const;
  void SetText(TOptionControl control, std::string text);

  int PageIndex() const;
  // Ignored outside 0 to 3.
  void SetPageIndex(int page);

  // The "default" button: every control marked `reset` takes its built-in value; the password and
  // the error log name keep theirs.
  void Reset();

  bool operator==(const TOptionValues&) const = default;

 private:
  std::array<bool, kOptionControlCount> checked_{};
  std::array<std::string, kOptionControlCount> text_{};
};

// The split size box's value for its text: a text that is not a decimal integer counts as the
// minimum; a number outside the range, however long, is brought to the nearer limit.
int SplitSizeValue(const std::string& text);

// Loads the Options window's own keys from its section, in the order of the table: a missing key
// leaves the control as it is; "True"/"False" in any letter case set a check box or radio button,
// any other word leaves it; the split size is brought into range; a page index outside 0 to 3 is
// ignored. The placement keys are read separately (WindowPlacement.h).
void LoadOptionKeys(const TSettingsSection& section, TOptionValues& values);
// Writes the Options window's own keys, in the order of the table. Throws ESettingsNotWritten.
void SaveOptionKeys(TSettingsSection& section, const TOptionValues& values);

}  // namespace qvx::frontend
