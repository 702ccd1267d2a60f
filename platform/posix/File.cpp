/*
 * Implements File on POSIX over a descriptor kept in `handle_`. Close and move assignment set
 * `handle_` to -1. Each system call goes through the `sys` seam, and a failure throws IoError
 * naming the operation, the Windows-form path and errno. Open removes a symbolic link where a file
 * is to be created, opens the file, and takes any lock without waiting. It truncates only after
 * that, so a file locked elsewhere keeps its content.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {
namespace {

int Descriptor(std::intptr_t handle) {
  return static_cast<int>(handle);
}

// Read gives O_RDONLY; Create gives O_RDWR|O_CREAT|O_NOFOLLOW; CreateNew adds O_EXCL, so an
// existing name fails. With O_NOFOLLOW, a link that reappears after its removal makes the open
// fail rather than write through it.
int OpenFlags(bool create, bool exclusive, bool writable) {
  int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);
  if (create) flags |= O_CREAT | O_NOFOLLOW;
  if (exclusive) flags |= O_EXCL;
  return flags;
}

// Removes a symbolic link standing where a file is to be created, so the new file takes its place
// instead of the link's target being written.
void RemoveSymbolicLink(const std::string& path, const std::string& native) {
  struct stat info {};
  // A failed LinkStat, such as for a name that does not exist yet, is no error; only a link that
  // cannot be unlinked throws.
  if (sys::LinkStat(native, info) == 0 && S_ISLNK(info.st_mode) && sys::Unlink(native) != 0) {
    throw IoError("delete", path, errno);
  }
}

}  // namespace

File File::Open(const std::string& path, OpenMode mode, FileLock lock) {
  const std::string native = ToNativePath(path);
  const bool create = mode == OpenMode::Create || mode == OpenMode::CreateNew;
  if (mode == OpenMode::Create) RemoveSymbolicLink(path, native);
  // Create does not truncate on opening: the file is emptied only once the lock is held, so a
  // file that someone else has locked keeps its content.
  const int fd = sys::Open(
      native, OpenFlags(create, mode == OpenMode::CreateNew, mode != OpenMode::Read), 0666);
  if (fd < 0) throw IoError("open", path, errno);
  // The descriptor is wrapped before locking, so a throw from the lock step closes it through
  // File's destructor.
  File file(fd, path);
  if (lock != FileLock::None &&
      sys::Lock(fd, (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    throw IoError("lock", path, errno);
  }
  if (mode == OpenMode::Create) file.Truncate(0);
  return file;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) sys::Close(Descriptor(handle_));
    // The source is left at -1, so its destructor does not close the descriptor now owned here.
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() {
  if (IsOpen()) sys::Close(Descriptor(handle_));
}

std::size_t File::Read(void* buffer, std::size_t count) {
  const ssize_t got = sys::ReadFully(Descriptor(handle_), buffer, count);
  if (got < 0) throw IoError("read", path_, errno);
  return static_cast<std::size_t>(got);
}

void File::Write(const void* buffer, std::size_t count) {
  if (sys::WriteFully(Descriptor(handle_), buffer, count) != 0)
    throw IoError("write", path_, errno);
}

// Copies in the kernel until the source ends or the kernel refuses the pair of files. For example,
// with a count of 100, if 60 bytes are copied and then EXDEV comes, `done` is 60 and the remaining
// 40 go through CopyThroughBuffer. A result of 0 means the source has ended, so no buffered copy
// follows.
std::int64_t File::CopyFrom(File& source, std::int64_t count) {
  std::int64_t done = 0;
  // The kernel copies between files of one file system; elsewhere the bytes go through a buffer.
  while (done < count) {
    const ssize_t copied = sys::CopyRange(Descriptor(source.handle_), Descriptor(handle_),
                                          static_cast<std::size_t>(count - done));
    if (copied == 0) return done;
    if (copied > 0) {
      done += copied;
      continue;
    }
    // These error numbers mean the kernel cannot copy between these files; any other is a real
    // write failure.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      throw IoError("write", path_, errno);
    }
    break;
  }
  return done + CopyThroughBuffer(source, count - done);
}

std::int64_t File::Seek(std::int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t position = sys::Seek(Descriptor(handle_), static_cast<off_t>(offset), whence);
  if (position < 0) throw IoError("seek", path_, errno);
  // The new position, counted from the start of the file.
  return position;
}

std::int64_t File::Position() {
  return Seek(0, SeekOrigin::Current);
}

std::int64_t File::Size() {
  struct stat info {};
  if (sys::FileStat(Descriptor(handle_), info) != 0) throw IoError("stat", path_, errno);
  return info.st_size;
}

void File::Truncate(std::int64_t size) {
  if (sys::Truncate(Descriptor(handle_), static_cast<off_t>(size)) != 0) {
    throw IoError("truncate", path_, errno);
  }
}

void File::Sync() {
  if (sys::Fsync(Descriptor(handle_)) != 0) throw IoError("sync", path_, errno);
}

void File::StartWriteback(std::int64_t offset, std::int64_t count) {
  sys::StartWriteback(Descriptor(handle_), offset, count);
}

void File::Close() {
  // `handle_` is set to -1 before the close, so even after a failed close the destructor does not
  // close the descriptor a second time.
  const int fd = Descriptor(std::exchange(handle_, -1));
  if (sys::Close(fd) != 0) throw IoError("close", path_, errno);
}

}  // namespace qvx::platform
