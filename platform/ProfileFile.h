#pragma once
// Settings files in the INI layout: sections named in square brackets, then one "key=value" line
// per setting. Section and key names are compared without regard to the case of A-Z.

#include <optional>
#include <string>
#include <string_view>

namespace qvx::platform {

// The user's configuration directory in Windows form, with a trailing backslash. POSIX:
// $XDG_CONFIG_HOME when it is set and not empty, else $HOME/.config. Windows: the application-data
// folder, %APPDATA%.
std::string UserConfigDirectory();

class ProfileFile {
 public:
  // The file is named in Windows form; it need not exist.
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}

  // The value of the key in the section, blanks at either end removed; nothing when the file, the
  // section or the key is missing or the file cannot be read. The file is read on each call.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  // Sets the key in the section, keeping every other line of the file as it is. A missing key is
  // added at the end of its section, a missing section at the end of the file, a missing file or
  // directory is created. The file is replaced in one step. False when it could not be written.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qvx::platform
