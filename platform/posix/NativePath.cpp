#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/IoError.h"
#include "platform/WindowsPath.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {

std::string ToNativePath(std::string_view windowsPath) {
  std::string native(StripDrivePrefix(windowsPath));
  // Every drive names the root, so a drive-relative path ("C:data") starts there too.
  if (HasDrivePrefix(windowsPath) && (native.empty() || native.front() != '\\')) {
    native.insert(native.begin(), '\\');
  }
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string FromNativePath(std::string_view nativePath) {
  std::string windows(nativePath);
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

bool HasWindowsForm(std::string_view nativeName) {
  return nativeName.find('\\') == std::string_view::npos;
}

std::string CurrentDirectory() {
  const std::string native = sys::CurrentWorkingDirectory();
  if (native.empty()) throw IoError("getcwd", ".", errno);
  return FromNativePath(native);
}

std::string TempDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  const std::string native =
      fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
  return WithTrailingBackslash(FromNativePath(native));
}

}  // namespace qvx::platform
