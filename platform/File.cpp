#include "platform/File.h"

#include <algorithm>
#include <vector>

namespace qvx::platform {

File File::OpenRead(const std::string& path, FileLock lock) {
  return Open(path, OpenMode::Read, lock);
}

File File::OpenReadWrite(const std::string& path, FileLock lock) {
  return Open(path, OpenMode::ReadWrite, lock);
}

File File::Create(const std::string& path, FileLock lock) {
  return Open(path, OpenMode::Create, lock);
}

File File::CreateNew(const std::string& path, FileLock lock) {
  return Open(path, OpenMode::CreateNew, lock);
}

std::int64_t File::CopyThroughBuffer(File& source, std::int64_t count) {
  constexpr std::int64_t kBufferSize = 1 << 20;
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kBufferSize)));
  std::int64_t done = 0;
  while (done < count) {
    const std::size_t got =
        source.Read(buffer.data(), static_cast<std::size_t>(std::min(count - done, kBufferSize)));
    if (got == 0) break;
    Write(buffer.data(), got);
    done += static_cast<std::int64_t>(got);
  }
  return done;
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

}  // namespace qvx::platform
