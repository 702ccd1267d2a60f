#pragma once
// Shared helpers for the tests: a scratch directory per test and whole-file reads and writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh, empty directory for one test, removed with everything in it afterwards. Paths handed to
// the code under test are in Windows form; native() gives the same place for direct checks.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Windows-form path of a name inside the scratch directory ("" gives the directory itself,
  // with a trailing backslash).
  std::string WinPath(const std::string& relative = "") const;
  // Native path of a name inside the scratch directory.
  std::string NativePath(const std::string& relative = "") const;

  // Native-side helpers, independent of the code under test.
  void WriteNative(const std::string& relative, const Bytes& content) const;
  void WriteNative(const std::string& relative, const std::string& content) const;
  Bytes ReadNative(const std::string& relative) const;
  void MakeDirNative(const std::string& relative) const;
  // Names in a directory of the scratch area, sorted, without "." and "..".
  std::vector<std::string> ListNative(const std::string& relative = "") const;

 private:
  std::string root_;  // native, no trailing slash
};

// Deterministic pseudo-random bytes; `compressible` mixes in repeated runs.
Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool compressible = false);

}  // namespace qvx::test
