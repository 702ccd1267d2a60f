#include "platform/TempFile.h"

#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {
namespace {

constexpr int kCreateAttempts = 100;

}  // namespace

// GetTempFileName picks the name and creates the file; the file is then opened for writing. When
// the system finds every name of the prefix taken, or someone else takes the file between the two
// steps, another name is asked for.
File CreateUniqueFile(const std::string& directory, const std::string& prefix) {
  for (int attempt = 1;; ++attempt) {
    std::string path;
    if (!sys::GetTempFileName(ToNativePath(directory), prefix, path)) {
      const auto error = static_cast<int>(::GetLastError());
      if (error != ERROR_FILE_EXISTS || attempt == kCreateAttempts) {
        throw IoError("create", WithTrailingBackslash(directory) + prefix, error);
      }
      continue;
    }
    const std::string name = FromNativePath(path);
    try {
      return File::OpenReadWrite(name, FileLock::Exclusive);
    } catch (const IoError&) {
      if (attempt == kCreateAttempts) throw;
    }
  }
}

}  // namespace qvx::platform
