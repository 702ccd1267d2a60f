#pragma once
// Scratch directories and the current directory, for the tests and the fuzz targets alike: done
// natively, so that they do not depend on the code under test.

#include <string>

namespace qvx::test {

// A fresh, empty directory below the temporary directory, removed with everything in it (read-only
// files included) when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Native path of a name inside the directory ("" gives the directory itself).
  std::string Native(const std::string& relative = "") const;
  // The same place in Windows form, as the engine takes it.
  std::string Windows(const std::string& relative = "") const;

 private:
  std::string root_;  // native, no trailing slash
};

// Makes a native directory the process's current directory for its lifetime, then goes back.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& nativeDirectory);
  ~CurrentDirectoryScope();
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace qvx::test
