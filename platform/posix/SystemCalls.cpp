/*
 * Wraps each POSIX call the platform layer uses. Most wrappers go through Invoke, which first asks
 * CountSystemCall whether an armed fault should make this kind of call fail, and otherwise runs
 * the call again while it fails with EINTR. ReadFully and WriteFully loop over Invoke until the
 * whole count has moved. Close, StartWriteback and CloseDirectory call the system directly.
 * OpenDirectory and ReadDirectory do their own fault checks because they fail with nullptr, not
 * -1.
 */
#include "platform/posix/SystemCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/SystemCallFaults.h"

namespace qvx::platform {
namespace {

// Counts one call of the kind; true (with errno set) when an armed fault makes it fail.
bool FaultInjected(SystemCall call) {
  // An answer carries the error number to report; errno takes it so callers see the fault like a
  // real failure.
  const std::optional<int> fault = CountSystemCall(call);
  if (fault) errno = *fault;
  return fault.has_value();
}

}  // namespace

int InjectedErrorCode(int errorNumber) {
  return errorNumber;
}

namespace sys {
namespace {

// Runs `call` unless an injected fault answers first, repeating it while a signal interrupts it.
template <typename Call>
auto Invoke(SystemCall kind, Call call) -> decltype(call()) {
  // The real call is skipped, and errno already holds the injected number.
  if (FaultInjected(kind)) return -1;
  // The result type follows the wrapped call, such as int, ssize_t or off_t.
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace

int Open(const std::string& path, int flags, mode_t mode) {
  return Invoke(SystemCall::Open, [&] { return ::open(path.c_str(), flags, mode); });
}

int Close(int fd) {
  const int result = ::close(fd);
  return result == -1 && errno == EINTR ? 0 : result;
}

ssize_t ReadFully(int fd, void* buffer, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        Invoke(SystemCall::Read, [&] { return ::read(fd, bytes + done, count - done); });
    // Bytes already read are not reported; a failure part-way returns -1.
    if (got < 0) return -1;
    // The end of the file ends the loop early: asking for 100 bytes with 40 left returns 40.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

int WriteFully(int fd, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put =
        Invoke(SystemCall::Write, [&] { return ::write(fd, bytes + done, count - done); });
    if (put < 0) return -1;
    // A write that makes no progress would loop for ever; the system does not say why.
    if (put == 0) {
      errno = EIO;
      return -1;
    }
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

ssize_t CopyRange(int in, int out, std::size_t count) {
  // With null offsets, copy_file_range uses and advances the current file positions of both
  // descriptors.
  return Invoke(SystemCall::Write,
                [&] { return ::copy_file_range(in, nullptr, out, nullptr, count, 0); });
}

off_t Seek(int fd, off_t offset, int whence) {
  return Invoke(SystemCall::Seek, [&] { return ::lseek(fd, offset, whence); });
}

int Truncate(int fd, off_t size) {
  return Invoke(SystemCall::Write, [&] { return ::ftruncate(fd, size); });
}

int Fsync(int fd) {
  return Invoke(SystemCall::Fsync, [&] { return ::fsync(fd); });
}

int StartWriteback(int fd, off_t offset, off_t count) {
  // This call gets no fault check and no EINTR retry.
  return ::sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
}

int Lock(int fd, int operation) {
  return Invoke(SystemCall::Lock, [&] { return ::flock(fd, operation); });
}

int Rename(const std::string& from, const std::string& to) {
  return Invoke(SystemCall::Rename, [&] { return ::rename(from.c_str(), to.c_str()); });
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  return Invoke(SystemCall::Rename, [&] {
    // AT_FDCWD makes relative paths resolve from the current working directory, as rename does.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  });
}

int Unlink(const std::string& path) {
  return Invoke(SystemCall::Unlink, [&] { return ::unlink(path.c_str()); });
}

int RemoveDirectory(const std::string& path) {
  return Invoke(SystemCall::Unlink, [&] { return ::rmdir(path.c_str()); });
}

int MakeDirectory(const std::string& path, mode_t mode) {
  return Invoke(SystemCall::Mkdir, [&] { return ::mkdir(path.c_str(), mode); });
}

int Stat(const std::string& path, struct stat& info) {
  return Invoke(SystemCall::Stat, [&] { return ::stat(path.c_str(), &info); });
}

int LinkStat(const std::string& path, struct stat& info) {
  return Invoke(SystemCall::Stat, [&] { return ::lstat(path.c_str(), &info); });
}

int StatIn(DIR* directory, const std::string& name, struct stat& info) {
  return Invoke(SystemCall::Stat,
                [&] { return ::fstatat(::dirfd(directory), name.c_str(), &info, 0); });
}

int LinkStatIn(DIR* directory, const std::string& name, struct stat& info) {
  return Invoke(SystemCall::Stat, [&] {
    return ::fstatat(::dirfd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
  });
}

int FileStat(int fd, struct stat& info) {
  return Invoke(SystemCall::Stat, [&] { return ::fstat(fd, &info); });
}

DIR* OpenDirectory(const std::string& path) {
  // The same order as Invoke: a fault check first, then EINTR retries, but with failure signalled
  // by nullptr.
  if (FaultInjected(SystemCall::Open)) return nullptr;
  DIR* directory;
  do {
    directory = ::opendir(path.c_str());
  } while (directory == nullptr && errno == EINTR);
  return directory;
}

dirent* ReadDirectory(DIR* directory) {
  if (FaultInjected(SystemCall::Read)) return nullptr;
  // readdir leaves errno unchanged at the end and sets it on failure, so clearing it first tells
  // the two nullptr cases apart.
  errno = 0;
  return ::readdir(directory);
}

void CloseDirectory(DIR* directory) {
  ::closedir(directory);
}

std::string CurrentWorkingDirectory() {
  std::string buffer(256, '\0');
  // The buffer doubles on ERANGE, from 256 to 512 to 1024 and so on, until the path fits.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Any error other than ERANGE gives the empty result, with errno left set.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // getcwd writes a NUL-terminated path, so the string is cut back to the path's own length.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

}  // namespace sys
}  // namespace qvx::platform
