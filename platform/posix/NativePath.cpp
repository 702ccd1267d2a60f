/*
 * Translates between Windows-form text and POSIX paths. A drive prefix becomes the root and
 * backslashes become slashes. A backslash inside a POSIX name cannot be written in Windows form.
 * QuoteNativeName doubles such backslashes, and ToDisplayText turns a doubled pair back into one
 * backslash while a single one becomes a slash.
 */
#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/IoError.h"
#include "platform/WindowsPath.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {

// "C:\data\x" -> "/data/x"; "C:data" -> "/data"; "C:" -> "/"; "a\b" -> "a/b".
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
  // "/tmp/x" -> "\tmp\x".
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

bool HasWindowsForm(std::string_view nativeName) {
  return nativeName.find('\\') == std::string_view::npos;
}

// Any name can name a file on POSIX.
bool CanNameFile(std::string_view) {
  return true;
}

// "a\b" -> "a\\b", so the backslash is not read as a separator.
std::string QuoteNativeName(std::string_view nativeName) {
  std::string quoted;
  quoted.reserve(nativeName.size());
  for (const char c : nativeName) {
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

std::string ToDisplayText(std::string_view windowsText) {
  // In a run of backslashes, pairs are quoted backslashes of a name; an odd one out is the
  // separator before that name.
  std::string shown;
  shown.reserve(windowsText.size());
  for (std::size_t at = 0; at < windowsText.size();) {
    if (windowsText[at] != '\\') {
      shown += windowsText[at++];
      continue;
    }
    std::size_t run = 0;
    while (at < windowsText.size() && windowsText[at] == '\\') {
      ++run;
      ++at;
    }
    // "d\a\\b" shows as "d/a\b": the run of one is a separator, the run of two is one quoted
    // backslash; a run of three gives "/\".
    if (run % 2 == 1) shown += '/';
    shown.append(run / 2, '\\');
  }
  return shown;
}

std::string CurrentDirectory() {
  const std::string native = sys::CurrentWorkingDirectory();
  // An empty result from the seam counts as failure; errno is taken as the seam left it.
  if (native.empty()) throw IoError("getcwd", ".", errno);
  return FromNativePath(native);
}

std::string TempDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to "/tmp". The result ends in a backslash: "/tmp" ->
  // "\tmp\".
  const std::string native =
      fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
  return WithTrailingBackslash(FromNativePath(native));
}

}  // namespace qvx::platform
