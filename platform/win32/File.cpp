#include "platform/File.h"

#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {
namespace {

HANDLE HandleOf(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

int LastError() {
  return static_cast<int>(::GetLastError());
}

// The locks are share modes: a reader that denies other writers lets others only read, an
// exclusive writer lets nobody in, and without a lock every kind of access is shared.
DWORD ShareModeOf(FileLock lock) {
  switch (lock) {
    case FileLock::Shared:
      return FILE_SHARE_READ;
    case FileLock::Exclusive:
      return 0;
    case FileLock::None:
      break;
  }
  return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

}  // namespace

File File::Open(const std::string& path, OpenMode mode, FileLock lock) {
  DWORD disposition = OPEN_EXISTING;
  if (mode == OpenMode::Create) disposition = CREATE_ALWAYS;
  if (mode == OpenMode::CreateNew) disposition = CREATE_NEW;
  const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // A file shared with someone whose share mode forbids this access is not opened (and, when
  // created, not emptied) at all.
  const HANDLE handle = sys::CreateFile(ToNativePath(path), access, ShareModeOf(lock), disposition);
  if (handle == INVALID_HANDLE_VALUE) throw IoError("open", path, LastError());
  return File(reinterpret_cast<std::intptr_t>(handle), path);
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) sys::CloseHandle(HandleOf(handle_));
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  if (IsOpen()) sys::CloseHandle(HandleOf(handle_));
}

std::size_t File::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  if (!sys::ReadFully(HandleOf(handle_), buffer, count, done)) {
    throw IoError("read", path_, LastError());
  }
  return done;
}

void File::Write(const void* buffer, std::size_t count) {
  if (!sys::WriteFully(HandleOf(handle_), buffer, count))
    throw IoError("write", path_, LastError());
}

std::int64_t File::CopyFrom(File& source, std::int64_t count) {
  return CopyThroughBuffer(source, count);
}

std::int64_t File::Seek(std::int64_t offset, SeekOrigin origin) {
  const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                       : origin == SeekOrigin::Current ? FILE_CURRENT
                                                       : FILE_END;
  LONGLONG position = 0;
  if (!sys::SetFilePointer(HandleOf(handle_), offset, method, position)) {
    throw IoError("seek", path_, LastError());
  }
  return position;
}

std::int64_t File::Position() {
  return Seek(0, SeekOrigin::Current);
}

std::int64_t File::Size() {
  LONGLONG size = 0;
  if (!sys::GetFileSize(HandleOf(handle_), size)) throw IoError("stat", path_, LastError());
  return size;
}

void File::Truncate(std::int64_t size) {
  // The end of the file is set at the file pointer; the pointer itself stays where it was.
  const std::int64_t position = Position();
  Seek(size, SeekOrigin::Begin);
  const bool cut = sys::SetEndOfFile(HandleOf(handle_));
  const int error = LastError();
  Seek(position, SeekOrigin::Begin);
  if (!cut) throw IoError("truncate", path_, error);
}

void File::Sync() {
  if (!sys::FlushFileBuffers(HandleOf(handle_))) throw IoError("sync", path_, LastError());
}

void File::StartWriteback(std::int64_t /*offset*/, std::int64_t /*count*/) {
  // Windows has no call that starts writing a range without waiting for it; Sync does it all.
}

void File::Close() {
  const HANDLE handle = HandleOf(std::exchange(handle_, -1));
  if (!sys::CloseHandle(handle)) throw IoError("close", path_, LastError());
}

}  // namespace qvx::platform
