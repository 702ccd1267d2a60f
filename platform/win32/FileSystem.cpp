#include "platform/FileSystem.h"

#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/win32/FileInfo.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {

namespace win32 {

std::uint32_t AttributesOf(DWORD systemAttributes) {
  return systemAttributes & (faReadOnly | faHidden | faSysFile | faDirectory | faArchive);
}

}  // namespace win32

namespace {

std::optional<WIN32_FILE_ATTRIBUTE_DATA> DataOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!sys::GetFileAttributes(ToNativePath(path), data)) return std::nullopt;
  return data;
}

bool IsDirectory(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The path without trailing backslashes, unless they make it a root ("C:\", "\").
std::string WithoutTrailingBackslashes(std::string path) {
  while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && HasDrivePrefix(path))) {
    path.pop_back();
  }
  return path;
}

}  // namespace

bool FileExists(const std::string& path) {
  const auto data = DataOf(path);
  return data && !IsDirectory(*data);
}

bool DirectoryExists(const std::string& path) {
  const auto data = DataOf(path);
  return data && IsDirectory(*data);
}

namespace {

// Creates a directory after its missing parents; the error code of the step that failed, or 0.
DWORD MakeDirectories(const std::string& path) {
  const std::string directory = WithoutTrailingBackslashes(path);
  if (directory.empty()) return ERROR_PATH_NOT_FOUND;
  if (DirectoryExists(directory)) return 0;
  // The climb ends at a root ("C:\", "\"), whose parent is itself, or at a relative first name.
  const std::string parent = WithoutTrailingBackslashes(std::string(DirectoryPart(directory)));
  if (!parent.empty() && parent != directory) {
    const DWORD parentError = MakeDirectories(parent);
    if (parentError != 0) return parentError;
  }
  // Someone else may create it at the same moment; what counts is that it exists afterwards.
  const DWORD error = sys::CreateDirectory(ToNativePath(directory)) ? 0 : ::GetLastError();
  if (DirectoryExists(directory)) return 0;
  return error != 0 ? error : ERROR_DIRECTORY;
}

}  // namespace

void ForceDirectories(const std::string& path) {
  const DWORD error = MakeDirectories(path);
  if (error != 0) throw IoError("mkdir", path, static_cast<int>(error));
}

bool DeleteFile(const std::string& path) {
  return sys::DeleteFile(ToNativePath(path)) != FALSE;
}

bool RenameIfAbsent(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target is there.
  return sys::MoveFile(ToNativePath(from), ToNativePath(to), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RemoveEmptyDirectory(const std::string& path) {
  return sys::RemoveDirectory(ToNativePath(path)) != FALSE;
}

void RenameFile(const std::string& from, const std::string& to) {
  // One step on one volume; across drives the system copies and then deletes the source. The call
  // returns once the move is on the disk.
  if (!sys::MoveFile(ToNativePath(from), ToNativePath(to),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    throw IoError("rename", from, static_cast<int>(::GetLastError()));
  }
}

std::optional<std::uint32_t> GetFileAttributes(const std::string& path) {
  const auto data = DataOf(path);
  if (!data) return std::nullopt;
  return win32::AttributesOf(data->dwFileAttributes);
}

std::optional<std::int64_t> GetFileSize(const std::string& path) {
  const auto data = DataOf(path);
  if (!data) return std::nullopt;
  if (IsDirectory(*data)) return 0;
  return static_cast<std::int64_t>((std::uint64_t{data->nFileSizeHigh} << 32) | data->nFileSizeLow);
}

std::optional<double> GetFileDate(const std::string& path) {
  const auto data = DataOf(path);
  if (!data) return std::nullopt;
  return win32::LastWriteTime(data->ftLastWriteTime);
}

std::optional<double> RegularFileDate(const std::string& path) {
  const auto data = DataOf(path);
  if (!data || IsDirectory(*data)) return std::nullopt;
  return win32::LastWriteTime(data->ftLastWriteTime);
}

void SyncDirectory(const std::string& path) {
  // A rename is made durable by MOVEFILE_WRITE_THROUGH and a new file by FlushFileBuffers; Windows
  // has no call that flushes a directory. What is left to check is that the directory is there.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!sys::GetFileAttributes(ToNativePath(path), data)) {
    throw IoError("sync", path, static_cast<int>(::GetLastError()));
  }
  if (!IsDirectory(data)) throw IoError("sync", path, ERROR_DIRECTORY);
}

}  // namespace qvx::platform
