/*
 * Answers file queries and performs directory operations on POSIX for Windows-form paths. It
 * converts each path with ToNativePath and calls the `sys` seam. It turns stat data into
 * FileAttribute bits and even-second times through the `posix` helpers, which the directory search
 * shares. Queries report failure as nullopt or false; ForceDirectories, RenameFile and
 * SyncDirectory throw IoError instead.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/posix/FileInfo.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {

namespace posix {

// Read-only when the owner's write bit is clear. Hidden for a name starting with a dot, except "."
// and "..": ".profile" is hidden, ".." is not.
std::uint32_t AttributesOf(std::string_view name, const struct stat& info) {
  std::uint32_t attributes = 0;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= faReadOnly;
  if (!name.empty() && name.front() == '.' && name != "." && name != "..") attributes |= faHidden;
  if (S_ISDIR(info.st_mode)) attributes |= faDirectory;
  return attributes;
}

double LastWriteTime(const struct stat& info) {
  return FileTimeToDateTime(info.st_mtime);
}

}  // namespace posix

namespace {

// Any stat failure gives nullopt, so a missing entry and one that cannot be examined are not told
// apart by callers.
std::optional<struct stat> StatOf(const std::string& path) {
  struct stat info {};
  if (sys::Stat(ToNativePath(path), info) != 0) return std::nullopt;
  return info;
}

bool IsNativeDirectory(const std::string& native) {
  struct stat info {};
  return sys::Stat(native, info) == 0 && S_ISDIR(info.st_mode);
}

// Creates a native directory after its missing parents; the error number of the step that failed,
// or 0.
int MakeDirectories(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Recurses from the deepest missing directory upward. "/a/b/c" tries "/a/b", then "/a", then "/"
  // (when the slash is at 0), and stops at the first one that exists; a relative "a/b" stops at
  // "a".
  if (IsNativeDirectory(native)) return 0;
  const std::size_t lastSlash = native.rfind('/');
  if (lastSlash != std::string::npos) {
    const int parentError =
        MakeDirectories(lastSlash == 0 ? std::string("/") : native.substr(0, lastSlash));
    if (parentError != 0) return parentError;
  }
  // Someone else may create it at the same moment; what counts is that it exists afterwards.
  const int error = sys::MakeDirectory(native, 0777) == 0 ? 0 : errno;
  // Checking again after the call turns an EEXIST from a concurrent creator into success; a plain
  // file in the way still returns its error.
  if (IsNativeDirectory(native)) return 0;
  // When the call succeeded but no directory is found, ENOTDIR is reported so the result is never
  // 0 here.
  return error != 0 ? error : ENOTDIR;
}

}  // namespace

bool FileExists(const std::string& path) {
  const auto info = StatOf(path);
  return info && S_ISREG(info->st_mode);
}

bool DirectoryExists(const std::string& path) {
  return IsNativeDirectory(ToNativePath(path));
}

void ForceDirectories(const std::string& path) {
  // An empty path is refused with ENOENT rather than being converted.
  const int error = path.empty() ? ENOENT : MakeDirectories(ToNativePath(path));
  if (error != 0) throw IoError("mkdir", path, error);
}

bool DeleteFile(const std::string& path) {
  return sys::Unlink(ToNativePath(path)) == 0;
}

// False on any failure of the call, an existing target included.
bool RenameIfAbsent(const std::string& from, const std::string& to) {
  return sys::RenameNoReplace(ToNativePath(from), ToNativePath(to)) == 0;
}

bool RemoveEmptyDirectory(const std::string& path) {
  return sys::RemoveDirectory(ToNativePath(path)) == 0;
}

void RenameFile(const std::string& from, const std::string& to) {
  if (sys::Rename(ToNativePath(from), ToNativePath(to)) != 0) throw IoError("rename", from, errno);
}

std::optional<std::uint32_t> GetFileAttributes(const std::string& path) {
  const auto info = StatOf(path);
  if (!info) return std::nullopt;
  // Trailing backslashes are dropped so that "C:\x\.git\" yields the name ".git" and is hidden. A
  // size of 1 keeps "\" itself.
  std::string_view withoutTrailing = path;
  while (withoutTrailing.size() > 1 && withoutTrailing.back() == '\\') {
    withoutTrailing.remove_suffix(1);
  }
  return posix::AttributesOf(NamePart(withoutTrailing), *info);
}

std::optional<std::int64_t> GetFileSize(const std::string& path) {
  const auto info = StatOf(path);
  if (!info) return std::nullopt;
  // Directories report a size of 0.
  return S_ISDIR(info->st_mode) ? 0 : info->st_size;
}

std::optional<double> GetFileDate(const std::string& path) {
  const auto info = StatOf(path);
  if (!info) return std::nullopt;
  return posix::LastWriteTime(*info);
}

std::optional<double> RegularFileDate(const std::string& path) {
  const auto info = StatOf(path);
  if (!info || !S_ISREG(info->st_mode)) return std::nullopt;
  return posix::LastWriteTime(*info);
}

void SyncDirectory(const std::string& path) {
  const int fd = sys::Open(ToNativePath(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw IoError("sync", path, errno);
  const bool synced = sys::Fsync(fd) == 0;
  // errno is saved before Close, which could change it.
  const int syncError = errno;
  sys::Close(fd);
  // Some file systems cannot flush a directory at all (EINVAL); nothing more can be done there.
  if (!synced && syncError != EINVAL) throw IoError("sync", path, syncError);
}

}  // namespace qvx::platform
