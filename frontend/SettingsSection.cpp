/*
 * Reads and writes one named section of the settings file through ProfileFile, turning stored text
 * into integers and True/False flags and back. Reads give nothing for a missing key; every write
 * goes through Write, which trims the value and throws ESettingsNotWritten when the file refuses
 * it.
 */
#include "frontend/SettingsSection.h"

#include <charconv>

#include "platform/WindowsPath.h"

namespace qvx::frontend {

std::string SettingsFilePath() {
  return platform::UserConfigDirectory() + kSettingsFileName;
}

ESettingsNotWritten::ESettingsNotWritten()
    : std::runtime_error(std::string("Unable to write to ") + kSettingsFileName) {}

std::optional<int> DecimalInteger(const std::string& text) {
  std::string_view digits = platform::TrimBlanks(text);
  // Only '+' is stripped here; a leading '-' is left for from_chars, so "+12" gives 12 and "-3"
  // gives -3.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Empty text, a number outside int range, or trailing characters as in "12ab" all give nothing.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

TSettingsSection::TSettingsSection(std::string section, std::string file)
    : section_(std::move(section)), file_(std::move(file)) {}

std::optional<std::string> TSettingsSection::Read(const std::string& key) const {
  return file_.Read(section_, key);
}

std::optional<int> TSettingsSection::ReadInteger(const std::string& key) const {
  const auto value = Read(key);
  if (!value) return std::nullopt;
  // A value that is present but unreadable, such as "abc", becomes 0, the same as a stored "0".
  return DecimalInteger(*value).value_or(0);
}

std::optional<bool> TSettingsSection::ReadChecked(const std::string& key) const {
  const auto value = Read(key);
  if (!value) return std::nullopt;
  if (platform::EqualsIgnoringAsciiCase(*value, "True")) return true;
  if (platform::EqualsIgnoringAsciiCase(*value, "False")) return false;
  return std::nullopt;
}

void TSettingsSection::Write(const std::string& key, const std::string& value) {
  if (!file_.WriteString(section_, key, platform::TrimBlanks(value))) throw ESettingsNotWritten();
}

void TSettingsSection::WriteInteger(const std::string& key, int value) {
  Write(key, std::to_string(value));
}

void TSettingsSection::WriteChecked(const std::string& key, bool checked) {
  Write(key, checked ? "True" : "False");
}

}  // namespace qvx::frontend
