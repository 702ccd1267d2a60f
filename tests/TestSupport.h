#pragma once
// Shared helpers for the tests: a scratch directory per test and whole-file reads and writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ArchiveFormat.h"
#include "tests/ScratchDirectory.h"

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
  std::unique_ptr<ScratchDirectory> scratch_;
  std::string root_;  // native, no trailing slash
};

// The lines of a file in tests/fixtures, without their line ends.
std::vector<std::string> FixtureLines(const std::string& name);

// zlib's own one-shot deflate and inflate, as an independent reference for the streams under test.
// With compression (level above 0) the one-shot output does not depend on how input is fed.
Bytes ReferenceDeflate(const Bytes& input, int level);
// Inflates a zlib stream known to hold `size` bytes.
Bytes ReferenceInflate(const Bytes& zipped, std::size_t size);

// An archive laid out byte by byte, independently of the engine's writer: the data area, the
// registry bytes, then a 36-byte trailer whose checksum covers both.
Bytes BuildArchive(const Bytes& data, const Bytes& registry, std::int32_t entryCount,
                   std::int32_t registryOffset, std::uint8_t packed);

// Appends `content` to the end of `archive` as a data block by the engine's own block writer and
// returns its registry entry, with the name, path and date given.
TRegistryEntry AppendTestBlock(TStream& archive, const std::string& path, const std::string& name,
                               const Bytes& content, TFileCompressionLevel level = fcDefault,
                               double fileDate = 45123.5);

// Deterministic pseudo-random bytes; `compressible` mixes in repeated runs.
Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool compressible = false);

}  // namespace qvx::test
