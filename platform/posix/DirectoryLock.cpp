#include "platform/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {

DirectoryLock::DirectoryLock(const std::string& directory) {
  const std::string native = directory.empty() ? std::string(".") : ToNativePath(directory);
  const int fd = sys::Open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw IoError("open", directory, errno);
  // A blocking lock: the seam repeats the wait when a signal interrupts it.
  if (sys::Lock(fd, LOCK_EX) != 0) {
    const int error = errno;
    sys::Close(fd);
    throw IoError("lock", directory, error);
  }
  handle_ = fd;
}

DirectoryLock::~DirectoryLock() {
  sys::Close(static_cast<int>(handle_));
}

}  // namespace qvx::platform
