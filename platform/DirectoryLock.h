#pragma once
// An exclusive lock on a directory, shared by every process on the machine: writers that replace
// files in that directory take it so that their read-modify-replace cycles never overlap. The
// constructor waits until the lock is granted; the destructor releases it.

#include <cstdint>
#include <string>

namespace qvx::platform {

class DirectoryLock {
 public:
  // directory: Windows form; empty means the current directory. Throws IoError.
  explicit DirectoryLock(const std::string& directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  std::intptr_t handle_;
};

}  // namespace qvx::platform
