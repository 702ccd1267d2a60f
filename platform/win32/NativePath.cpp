#include "platform/NativePath.h"

#include "platform/IoError.h"
#include "platform/WindowsPath.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {

// On Windows the Windows form is the native form: every conversion keeps the text as it is.

std::string ToNativePath(std::string_view windowsPath) {
  return std::string(windowsPath);
}

std::string FromNativePath(std::string_view nativePath) {
  return std::string(nativePath);
}

bool HasWindowsForm(std::string_view) {
  return true;
}

std::string QuoteNativeName(std::string_view nativeName) {
  return std::string(nativeName);
}

std::string ToDisplayText(std::string_view windowsText) {
  return std::string(windowsText);
}

std::string CurrentDirectory() {
  const std::string directory = sys::CurrentDirectory();
  if (directory.empty()) throw IoError("getcwd", ".", static_cast<int>(::GetLastError()));
  return directory;
}

std::string TempDirectory() {
  return WithTrailingBackslash(sys::TempPath());
}

}  // namespace qvx::platform
