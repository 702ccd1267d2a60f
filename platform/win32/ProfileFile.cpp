/*
 * Reads and writes key values in an INI-style profile file at path_ through the sys wrappers,
 * turning the path into native form at each call. Reading treats a missing file like a missing
 * key, and writing first creates the file's directory.
 */
#include "platform/ProfileFile.h"

#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {

std::string UserConfigDirectory() {
  const char* appData = std::getenv("APPDATA");
  // An unset APPDATA is taken as the empty text rather than dereferenced.
  return WithTrailingBackslash(FromNativePath(appData != nullptr ? appData : ""));
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
  // Checked first so that a file that does not exist yet reads as "no value" without asking the
  // system.
  if (!FileExists(path_)) return std::nullopt;
  std::string value;
  if (!sys::GetProfileString(ToNativePath(path_), std::string(section), std::string(key), value)) {
    return std::nullopt;
  }
  return std::string(TrimBlanks(value));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  const std::string_view directory = DirectoryPart(path_);
  try {
    // A directory that cannot be made turns into false, the same result a failed write gives,
    // instead of letting the IoError escape.
    if (!directory.empty()) ForceDirectories(std::string(directory));
  } catch (const IoError&) {
    return false;
  }
  return sys::WriteProfileString(ToNativePath(path_), std::string(section), std::string(key),
                                 std::string(value)) != FALSE;
}

}  // namespace qvx::platform
