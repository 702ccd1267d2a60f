/*
 * Each named opener forwards to the private Open with its own mode; a move hands the handle over.
 */
#include "platform/File.h"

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

// Leaving -1 behind makes IsOpen false for the moved-from File, so only this one holds the handle.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

}  // namespace qvx::platform
