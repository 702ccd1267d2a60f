/*
 * Implements the shared test helpers. They give each test a scratch directory with Windows-form
 * and native paths, and whole-file reads and writes. zlib serves as a reference for deflate,
 * inflate and CRC-32. An archive can be laid out and read back byte by byte, a sweep can fail each
 * nth system call in turn, and standard output and error can be captured. The reference helpers
 * work on the file system and zlib directly, so a test can compare the engine's results with them.
 * ScratchDirTest::SetUp has to run before any of its path helpers, because they all build on root_
 * or scratch_.
 */
#include "tests/TestSupport.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "engine/DataBlock.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace fs = std::filesystem;

namespace qvx::test {

std::vector<std::string> FixtureLines(const std::string& name) {
  // The fixture name is joined to the QVX_TEST_FIXTURES directory with a forward slash; a missing
  // file throws rather than giving an empty list.
  std::ifstream in(std::string(QVX_TEST_FIXTURES) + "/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::string> lines;
  // getline drops each line end, and a last line without one is still kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SetModificationTime(const std::string& nativePath, std::int64_t unixSeconds) {
  // The seconds become a system-clock time point and then a file-clock one, because
  // last_write_time takes the file clock and the two clocks need not share an epoch.
  const std::chrono::sys_seconds time{std::chrono::seconds(unixSeconds)};
  fs::last_write_time(nativePath, std::chrono::file_clock::from_sys(time));
}

namespace {

// Sets an environment variable, or removes it when value is nullptr.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  // _putenv_s removes a variable when given an empty value, so nullptr is passed on as "".
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    // Overwrite flag 1 replaces a value that is already set.
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

}  // namespace

EnvironmentScope::EnvironmentScope(const char* name, const char* value) : name_(name) {
  // The old value is copied before SetEnvironment runs, because the pointer getenv returned may
  // not survive the change; an unset variable leaves saved_ empty, so the destructor removes the
  // variable again.
  if (const char* old = std::getenv(name)) saved_ = old;
  SetEnvironment(name, value);
}

EnvironmentScope::~EnvironmentScope() {
  // name_ is the caller's pointer kept as given, so the name must still be alive when the scope
  // ends.
  SetEnvironment(name_, saved_ ? saved_->c_str() : nullptr);
}

void ScratchDirTest::SetUp() {
  // The native root is taken once here, and every path helper below builds on it.
  scratch_ = std::make_unique<ScratchDirectory>();
  root_ = scratch_->Native();
}

void ScratchDirTest::TearDown() {
  // Destroys the scratch directory object at the end of each test.
  scratch_.reset();
}

std::string ScratchDirTest::WinPath(const std::string& relative) const {
  // The root in Windows form gets exactly one trailing backslash, so the relative part is appended
  // directly, and "" gives the directory with its backslash.
  std::string dir = platform::WithTrailingBackslash(platform::FromNativePath(root_));
  std::string rel = relative;
  for (char& c : rel) {
    // Forward slashes become backslashes, so "src/a.txt" turns into the root followed by
    // src\a.txt.
    if (c == '/') c = '\\';
  }
  return dir + rel;
}

std::string ScratchDirTest::StoredPath(const std::string& relative) const {
  // The result is the same path as WinPath with the drive prefix taken off by StripDrivePrefix.
  return std::string(platform::StripDrivePrefix(WinPath(relative)));
}

std::string ScratchDirTest::NativePath(const std::string& relative) const {
  return scratch_->Native(relative);
}

void ScratchDirTest::WriteNative(const std::string& relative, const Bytes& content) const {
  // Goes through WriteFileIn, which makes any missing parent directories first.
  WriteFileIn(root_, relative, content);
}

void ScratchDirTest::WriteNative(const std::string& relative, const std::string& content) const {
  // The characters are copied byte for byte into the vector.
  WriteNative(relative, Bytes(content.begin(), content.end()));
}

Bytes ScratchDirTest::ReadNative(const std::string& relative) const {
  return ReadWhole(NativePath(relative));
}

Bytes ReadWhole(const std::string& nativePath) {
  // Opening at the end (ate) lets tellg give the file size, and the stream then seeks back to 0 to
  // read it all.
  std::ifstream in(nativePath, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + nativePath);
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A read that fails or ends short throws rather than returning partial bytes.
  if (!in) throw std::runtime_error("cannot read " + nativePath);
  return bytes;
}

void ScratchDirTest::MakeDirNative(const std::string& relative) const {
  fs::create_directories(NativePath(relative));
}

std::vector<std::string> ScratchDirTest::ListNative(const std::string& relative) const {
  std::vector<std::string> names;
  // directory_iterator never yields . or .., and the sort makes the result independent of the file
  // system's order.
  for (const auto& entry : fs::directory_iterator(NativePath(relative))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReferenceDeflate(const Bytes& input, int level) {
  // compressBound gives the largest possible output, compress2 overwrites size with the bytes
  // actually produced, and the resize keeps only those.
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  Bytes out(size);
  // A zlib failure is reported as a test failure, but the function still returns its buffer.
  EXPECT_EQ(compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

Bytes ReferenceInflate(const Bytes& zipped, std::size_t size) {
  // produced starts as the expected size and uncompress sets it to the bytes written; a stream
  // holding more than size bytes makes uncompress return an error, which the check reports.
  uLongf produced = static_cast<uLongf>(size);
  Bytes out(size + 1);  // uncompress needs a non-null buffer even for an empty stream
  EXPECT_EQ(uncompress(out.data(), &produced, zipped.data(), static_cast<uLong>(zipped.size())),
            Z_OK);
  out.resize(produced);
  return out;
}

Bytes DeflateWithFlushes(const Bytes& input, const FlushedDeflate& how) {
  z_stream z{};
  // Negative window bits make zlib write raw deflate data with no zlib header or checksum; memory
  // level 8 is zlib's usual setting.
  EXPECT_EQ(deflateInit2(&z, how.level, Z_DEFLATED, how.raw ? -MAX_WBITS : MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  // The room is deflateBound plus 1% of the input plus 64 bytes, to cover the markers each flush
  // adds, and every deflate call writes into this one buffer.
  Bytes out(deflateBound(&z, static_cast<uLong>(input.size())) + input.size() / 100 + 64);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Each pass feeds the next chunk of at most every bytes and flushes it with how.flush; for
  // example, 250 bytes with every 100 go in as 100, 100 and 50.
  for (std::size_t at = 0; at < input.size(); at += how.every) {
    z.next_in = const_cast<Bytef*>(input.data() + at);
    z.avail_in = static_cast<uInt>(std::min(how.every, input.size() - at));
    EXPECT_EQ(deflate(&z, how.flush), Z_OK);
  }
  // Without finish the stream is left open, and the output ends with the last flush.
  if (how.finish) {
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  }
  // total_out counts all bytes deflate wrote, so the buffer is cut to that size before the state
  // is freed.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes BuildArchive(const Bytes& data, const Bytes& registry, std::int32_t entryCount,
                   std::int32_t registryOffset, std::uint8_t packed) {
  // The archive is laid out as the data area, then the registry, then the trailer; the CRC-32 is
  // taken over the first two before any trailer byte is appended.
  Bytes file = data;
  file.insert(file.end(), registry.begin(), registry.end());
  // put appends a 32-bit value low byte first.
  auto put = [&file](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(file.size()))));
  put(static_cast<std::uint32_t>(entryCount));
  put(1);
  // The fourth field holds the registry's byte size when it is packed, and 0 otherwise.
  put(packed ? static_cast<std::uint32_t>(registry.size()) : 0);
  put(static_cast<std::uint32_t>(registryOffset));
  file.push_back(packed);
  // Five 4-byte fields plus the packed byte make 21 bytes, and 15 zero bytes pad the trailer to
  // 36.
  file.resize(file.size() + 15, 0);
  return file;
}

TRegistryEntry AppendTestBlock(TStream& archive, const std::string& path, const std::string& name,
                               const Bytes& content, TFileCompressionLevel level, double fileDate) {
  TMemoryStream source;
  // The content is staged in a memory stream so the engine's block writer can read it as a source
  // stream.
  source.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
  TRegistryEntry entry;
  entry.SetPath(path);
  entry.SetName(name);
  entry.SetFileDate(fileDate);
  // The entry is handed to WriteDataBlock after its path, name and date are set, and it is
  // returned as it comes out of that call.
  WriteDataBlock(archive, source, level, entry);
  return entry;
}

Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool compressible) {
  Bytes out(size);
  // state depends only on seed, so equal seeds and sizes always give equal bytes.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    // Each byte comes from the top 8 bits of a linear congruential step.
    state = state * 1664525u + 1013904223u;
    // Compressible bytes are drawn from a 4-letter window of "abcdefgh" that shifts every 64
    // bytes; bytes 64 to 127, for example, use b to e.
    out[i] = compressible ? static_cast<std::uint8_t>("abcdefgh"[(state >> 24) % 4 + (i / 64) % 4])
                          : static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

namespace {

std::uint32_t LoadU32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Reads four bytes at at, low byte first, in the same order put writes them in BuildArchive.
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

std::uint32_t ZlibCrc(const Bytes& bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace

ArchiveOnDisk::ArchiveOnDisk(const Bytes& file) {
  // A file shorter than the trailer leaves checksumGood false and entries empty.
  if (file.size() < kTrailerSize) return;
  const std::size_t trailer = file.size() - kTrailerSize;
  // The stored CRC is compared with zlib's CRC-32 of every byte before the trailer.
  checksumGood = LoadU32(file, trailer) ==
                 static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(trailer)));
  // The count is read at trailer + 4, the registry offset at + 16 and the packed flag at + 20, in
  // the same order BuildArchive writes them.
  const std::size_t count = LoadU32(file, trailer + 4);
  const std::size_t registryOffset = LoadU32(file, trailer + 16);
  const bool packed = file[trailer + 20] == 1;
  // An offset past the trailer's start counts as a bad checksum, and nothing more is read.
  if (registryOffset > trailer) {
    checksumGood = false;
    return;
  }
  dataArea.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(registryOffset));
  const Bytes registry(file.begin() + static_cast<std::ptrdiff_t>(registryOffset),
                       file.begin() + static_cast<std::ptrdiff_t>(trailer));
  // A packed registry is inflated into count records of kEntrySize bytes each; otherwise its bytes
  // are used as the records directly.
  const Bytes records = packed ? ReferenceInflate(registry, count * kEntrySize) : registry;
  EXPECT_EQ(records.size(), count * kEntrySize);
  // Each whole record goes to TRegistryEntry's constructor; a partial record at the end is
  // skipped, after the size check above has already reported it.
  for (std::size_t i = 0; i + kEntrySize <= records.size(); i += kEntrySize) {
    entries.emplace_back(records.data() + i);
  }
}

Bytes ArchiveOnDisk::BlockOf(const TRegistryEntry& entry) const {
  const auto begin = static_cast<std::size_t>(entry.Offset());
  // Offset and PackedSize locate the block in the data area; a block that runs past its end is a
  // test failure and yields empty bytes.
  const auto end = begin + static_cast<std::size_t>(entry.PackedSize());
  EXPECT_LE(end, dataArea.size()) << entry.Key();
  if (end > dataArea.size()) return {};
  return Bytes(dataArea.begin() + static_cast<std::ptrdiff_t>(begin),
               dataArea.begin() + static_cast<std::ptrdiff_t>(end));
}

Bytes ArchiveOnDisk::ContentOf(const TRegistryEntry& entry) const {
  const Bytes block = BlockOf(entry);
  Bytes content =
      entry.Stored() == 1 ? block : ReferenceInflate(block, static_cast<std::size_t>(entry.Size()));
  EXPECT_EQ(content.size(), static_cast<std::size_t>(entry.Size())) << entry.Key();
  EXPECT_EQ(ZlibCrc(content), entry.Crc()) << entry.Key();
  return content;
}

Bytes ArchiveOnDisk::ContentOf(const std::string& name) const {
  return ContentOf(Named(name));
}

const TRegistryEntry& ArchiveOnDisk::Named(const std::string& name) const {
  for (const TRegistryEntry& entry : entries) {
    if (entry.Name() == name) return entry;
  }
  ADD_FAILURE() << "no entry " << name;
  // A missing name still returns a reference: every miss shares one static default entry.
  static const TRegistryEntry kNone;
  return kNone;
}

const TRegistryEntry* ArchiveOnDisk::Find(const std::string& key) const {
  for (const TRegistryEntry& entry : entries) {
    if (entry.Key() == key) return &entry;
  }
  // Unlike Named, a missing key is not a failure here, only a null result.
  return nullptr;
}

std::vector<std::string> ArchiveOnDisk::Keys() const {
  std::vector<std::string> keys;
  for (const TRegistryEntry& entry : entries) keys.push_back(entry.Key());
  return keys;
}

std::vector<std::string> ArchiveOnDisk::Names() const {
  std::vector<std::string> names;
  for (const TRegistryEntry& entry : entries) names.push_back(entry.Name());
  return names;
}

FileTree ReadTree(const std::string& nativeDirectory) {
  FileTree tree;
  for (const auto& entry : fs::recursive_directory_iterator(nativeDirectory)) {
    if (entry.is_regular_file()) {
      // Keys are paths relative to the directory, spelled as the native path type spells them.
      tree[fs::relative(entry.path(), nativeDirectory).string()] = ReadWhole(entry.path().string());
    }
  }
  return tree;
}

void WriteFileIn(const std::string& nativeDirectory, const std::string& relative,
                 const Bytes& content) {
  const fs::path path = fs::path(nativeDirectory) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void RestoreTree(const std::string& nativeDirectory, const FileTree& tree, std::int64_t modified) {
  // Everything in the directory is removed first, so no file outside the tree survives.
  for (const auto& entry : fs::directory_iterator(nativeDirectory)) fs::remove_all(entry.path());
  for (const auto& [relative, content] : tree) {
    WriteFileIn(nativeDirectory, relative, content);
    // The time is set after each write, since the write itself changes it.
    SetModificationTime((fs::path(nativeDirectory) / relative).string(), modified);
  }
}

unsigned SweepNthCall(platform::SystemCall call, int errorCode,
                      const std::function<void()>& prepare, const std::function<void()>& run,
                      const std::function<void(unsigned nth, bool struck)>& check, unsigned limit) {
  unsigned struckRuns = 0;
  for (unsigned nth = 1;; ++nth) {
    SCOPED_TRACE(SystemCallName(call) + " call " + std::to_string(nth) + " failing with " +
                 std::to_string(errorCode));
    // limit bounds the sweep: once nth reaches limit + 1, the test fails and the sweep stops.
    if (nth > limit) {
      ADD_FAILURE() << "the operation never got past the fault";
      return struckRuns;
    }
    // The scope lives for one iteration, across prepare, run and check.
    platform::SystemCallFaultScope scope;
    prepare();
    // Clearing after prepare drops prepare's calls from the counts, so nth counts only calls made
    // by run.
    platform::ClearSystemCallFaults();
    platform::ArmSystemCallFault(call, nth, errorCode);
    run();
    // The fault struck only if run made at least nth calls of that kind; with nth 3 and two calls,
    // nothing failed and the sweep ends.
    const bool struck = platform::SystemCallCount(call) >= nth;
    platform::ClearSystemCallFaults();
    check(nth, struck);
    // A run the fault missed ran without any fault, so the sweep stops there and returns the
    // number of struck runs before it.
    if (!struck) return struckRuns;
    ++struckRuns;
  }
}

std::string SystemText(int errorNumber) {
  // The errno value is first mapped to the code the fault injection uses, then its text is looked
  // up.
  return platform::SystemErrorText(platform::InjectedErrorCode(errorNumber));
}

std::string SystemCallName(platform::SystemCall call) {
  using platform::SystemCall;
  switch (call) {
    case SystemCall::Open:
      return "open";
    case SystemCall::Read:
      return "read";
    case SystemCall::Write:
      return "write";
    case SystemCall::Seek:
      return "seek";
    case SystemCall::Fsync:
      return "fsync";
    case SystemCall::Rename:
      return "rename";
    case SystemCall::Unlink:
      return "unlink";
    case SystemCall::Mkdir:
      return "mkdir";
    case SystemCall::Stat:
      return "stat";
    case SystemCall::Lock:
      return "lock";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

namespace {

// Sends one of the process's standard streams into a scratch file while it lives, then back.
class StreamCapture {
 public:
  // The scratch file is made and fd duplicated before the redirect, so the original target can be
  // put back; dup2 then points fd at the scratch file.
  explicit StreamCapture(int fd) : fd_(fd), file_(std::tmpfile()), saved_(dup(fd)) {
    if (file_ == nullptr || saved_ < 0) throw std::runtime_error("cannot capture output");
    dup2(fileno(file_), fd_);
  }
  ~StreamCapture() {
    // fd is restored first, then the saved copy and the scratch file are closed.
    dup2(saved_, fd_);
    close(saved_);
    std::fclose(file_);
  }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // Reads from the start of the scratch file whatever has been written to it so far.
  std::string Text() const { return ReadStream(file_); }

 private:
  int fd_;
  std::FILE* file_;
  int saved_;
};

}  // namespace

std::string ReadStream(std::FILE* file) {
  std::string text;
  // Rewinding first makes the read start at the beginning, even though writing left the position
  // at the end.
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  return text;
}

CapturedOutput CaptureOutput(const std::function<int()>& run) {
  // Flushing before the redirect keeps text buffered earlier out of the capture.
  std::fflush(stdout);
  std::fflush(stderr);
  // The captures are destroyed in reverse order, so standard error is restored before standard
  // output.
  StreamCapture out(STDOUT_FILENO);
  StreamCapture err(STDERR_FILENO);
  CapturedOutput result;
  result.status = run();
  // Flushing again after run pushes the stdio buffers into the scratch files; without it, buffered
  // text would be missed.
  std::fflush(stdout);
  std::fflush(stderr);
  // The text is read while both redirects are still in place, before the destructors run at
  // return.
  result.out = out.Text();
  result.err = err.Text();
  return result;
}

void WriteFigures(const std::string& name, const Figures& figures) {
  // The directory is made if it is missing, and opening without append replaces what an earlier
  // run wrote.
  fs::create_directories(QVX_FIGURES_DIR);
  std::ofstream out(std::string(QVX_FIGURES_DIR) + "/" + name);
  for (const auto& [figure, value] : figures) out << figure << '\t' << value << '\n';
}

}  // namespace qvx::test
