#pragma once
// One window's section of the settings file, qvx32w.INI. A front end keeps one for each persisted
// window (the main window, the Options window), loads it when the window is shown and saves it
// when the window is closed: the window's placement (WindowPlacement.h) and its own keys are read
// and written through it. The file is read on every call. Reading never fails on a bad value;
// writing stops at the first key the file refuses.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ProfileFile.h"

namespace qvx::frontend {

// The settings file's own name, without directory.
inline constexpr const char* kSettingsFileName = "qvx32w.INI";
// The settings file in the user's configuration directory (Windows form).
std::string SettingsFilePath();

// Raised when the settings file refuses a key: "Unable to write to qvx32w.INI".
class ESettingsNotWritten : public std::runtime_error {
 public:
  ESettingsNotWritten();
};

class TSettingsSection {
 public:
  // `file` defaults to the settings file; tests name another.
  explicit TSettingsSection(std::string section, std::string file = SettingsFilePath());

  // The value, blanks at either end removed; nothing when the file, the section or the key is
  // missing.
  std::optional<std::string> Read(const std::string& key) const;
  // A decimal integer key: a value that is not one counts as 0; nothing when missing.
  std::optional<int> ReadInteger(const std::string& key) const;
  // "True" or "False" in any letter case; nothing for any other word or a missing key.
  std::optional<bool> ReadChecked(const std::string& key) const;

  // Writes the value with blanks at either end removed. Throws ESettingsNotWritten.
  void Write(const std::string& key, const std::string& value);
  void WriteInteger(const std::string& key, int value);
  void WriteChecked(const std::string& key, bool checked);

 private:
  std::string section_;
  platform::ProfileFile file_;
};

// A decimal integer with optional blanks at either end and an optional sign; nothing otherwise.
std::optional<int> DecimalInteger(const std::string& text);

}  // namespace qvx::frontend
