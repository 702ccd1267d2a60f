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

bool CanNameFile(std::string_view name) {
  if (name.find_first_of(":*?\"<>|") != std::string_view::npos) return false;
  // The system takes a device name with any extension, and with blanks before it, as the device.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (EqualsIgnoringAsciiCase(base, device)) return false;
  }
  const std::string folded = FoldAsciiCase(base);
  return !(folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) &&
           folded[3] >= '1' && folded[3] <= '9');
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
