#pragma once
// Shared helpers for the tests: a scratch directory per test and whole-file reads and writes, an
// archive read back without the engine, the sweep of failing system calls, captured output.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ArchiveFormat.h"
#include "platform/SystemCallFaults.h"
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
  // WinPath as the engine stores it in an entry's Path: without the drive (the same on POSIX).
  std::string StoredPath(const std::string& relative = "") const;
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

// Sets a file's modification time (seconds since the Unix epoch).
void SetModificationTime(const std::string& nativePath, std::int64_t unixSeconds);

// The lines of a file in tests/fixtures, without their line ends.
std::vector<std::string> FixtureLines(const std::string& name);

// Sets or removes (value nullptr) an environment variable for its lifetime, then puts the old value
// back.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const char* value);
  ~EnvironmentScope();
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// zlib's own one-shot deflate and inflate, as an independent reference for the streams under test.
// With compression (level above 0) the one-shot output does not depend on how input is fed.
Bytes ReferenceDeflate(const Bytes& input, int level);
// Inflates a zlib stream known to hold `size` bytes.
Bytes ReferenceInflate(const Bytes& zipped, std::size_t size);

// zlib's deflate of `input` at `level`, flushed with `flush` after every `every` bytes of input:
// raw deflate data when `raw`, else a zlib stream. It is finished unless `finish` is false, which
// leaves the data as the last flush left it.
struct FlushedDeflate {
  int level = 6;
  int flush = Z_SYNC_FLUSH;
  std::size_t every = 0;
  bool raw = false;
  bool finish = true;
};
Bytes DeflateWithFlushes(const Bytes& input, const FlushedDeflate& how);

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

// An archive file read back from its bytes alone, independently of the engine's reader: the
// trailer decoded here, the registry inflated by zlib itself. Contents are inflated on request.
struct ArchiveOnDisk {
  explicit ArchiveOnDisk(const Bytes& file);

  bool checksumGood = false;  // a trailer is there and its CRC-32 covers every byte before it
  Bytes dataArea;
  std::vector<TRegistryEntry> entries;

  Bytes BlockOf(const TRegistryEntry& entry) const;
  // The entry's stored bytes, inflated by zlib when deflated; a size or CRC-32 that does not
  // match is a test failure.
  Bytes ContentOf(const TRegistryEntry& entry) const;
  Bytes ContentOf(const std::string& name) const;
  const TRegistryEntry* Find(const std::string& key) const;
  // The first entry with this name; a missing one is a test failure (and an empty entry).
  const TRegistryEntry& Named(const std::string& name) const;
  std::vector<std::string> Keys() const;
  std::vector<std::string> Names() const;
};

// The whole of a file, by its native path.
Bytes ReadWhole(const std::string& nativePath);

// Writes a file below a native directory, making the directories it needs.
void WriteFileIn(const std::string& nativeDirectory, const std::string& relative,
                 const Bytes& content);

// Every file below a native directory, by path relative to it, with its bytes.
using FileTree = std::map<std::string, Bytes>;
FileTree ReadTree(const std::string& nativeDirectory);
// Empties the directory and writes the files of the tree into it, each with the given time of
// last change (seconds since 1970), so that whatever stores that time stores the same each run.
void RestoreTree(const std::string& nativeDirectory, const FileTree& tree, std::int64_t modified);

// Fails the nth call of kind `call` with `errorCode` for n = 1, 2, ...: each run first calls
// `prepare` (its own calls are not counted), then `run` with the fault armed, then
// `check(nth, struck)`, where `struck` tells whether the operation made an nth call at all. The
// sweep ends after the first run the fault did not strike, which is a run without any fault, or
// with a test failure after `limit` runs. Returns the number of runs it struck.
unsigned SweepNthCall(platform::SystemCall call, int errorCode,
                      const std::function<void()>& prepare, const std::function<void()>& run,
                      const std::function<void(unsigned nth, bool struck)>& check,
                      unsigned limit = 5000);

// The name of a kind of system call, for messages.
std::string SystemCallName(platform::SystemCall call);

// The text this system gives for the failure that errno value names (on Windows, for the matching
// Windows error), as it follows an I/O error's "<operation> <path>: ".
std::string SystemText(int errorNumber);

// What a piece of code printed on standard output and standard error while it ran.
struct CapturedOutput {
  int status = 0;
  std::string out;
  std::string err;
};
CapturedOutput CaptureOutput(const std::function<int()>& run);
// All that a scratch stream holds, from its start.
std::string ReadStream(std::FILE* file);

// Writes the file `name` in the directory where tests leave the figures that the reliability report
// collects: one line "<figure>\t<value>" a figure, replacing what an earlier run wrote.
using Figures = std::vector<std::pair<std::string, std::int64_t>>;
void WriteFigures(const std::string& name, const Figures& figures);

}  // namespace qvx::test
