#include "platform/DirectoryLock.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {
namespace {

// A mutex name that every process gives the same directory: its full path without letter case,
// in the session's namespace. A mutex name may not hold a backslash.
std::string MutexNameOf(const std::string& directory) {
  const std::string native = ToNativePath(directory.empty() ? std::string(".") : directory);
  char full[MAX_PATH + 1] = {};
  const DWORD length = ::GetFullPathNameA(native.c_str(), sizeof full, full, nullptr);
  std::string path = length > 0 && length < sizeof full ? std::string(full, length) : native;
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  path = FoldAsciiCase(path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return "Local\\qvx32w-directory-lock:" + path;
}

}  // namespace

DirectoryLock::DirectoryLock(const std::string& directory) {
  if (!DirectoryExists(directory.empty() ? CurrentDirectory() : directory)) {
    throw IoError("open", directory, ERROR_PATH_NOT_FOUND);
  }
  const HANDLE mutex = sys::LockNamedMutex(MutexNameOf(directory));
  if (mutex == nullptr) throw IoError("lock", directory, static_cast<int>(::GetLastError()));
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

DirectoryLock::~DirectoryLock() {
  sys::UnlockNamedMutex(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace qvx::platform
