#include "tests/TestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "engine/DataBlock.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace fs = std::filesystem;

namespace qvx::test {

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(QVX_TEST_FIXTURES) + "/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SetModificationTime(const std::string& nativePath, std::int64_t unixSeconds) {
  const std::chrono::sys_seconds time{std::chrono::seconds(unixSeconds)};
  fs::last_write_time(nativePath, std::chrono::file_clock::from_sys(time));
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& nativeDirectory)
    : previous_(fs::current_path().string()) {
  fs::current_path(nativeDirectory);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

namespace {

// Sets an environment variable, or removes it when value is nullptr.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

}  // namespace

EnvironmentScope::EnvironmentScope(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  SetEnvironment(name, value);
}

EnvironmentScope::~EnvironmentScope() {
  SetEnvironment(name_, saved_ ? saved_->c_str() : nullptr);
}

void ScratchDirTest::SetUp() {
  // A new directory under a random name; a name that is taken is never reused.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("qvx-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      root_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

void ScratchDirTest::TearDown() {
  std::error_code ignored;
  // Give back write permission first so read-only fixtures can be removed.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string ScratchDirTest::WinPath(const std::string& relative) const {
  std::string dir = platform::WithTrailingBackslash(platform::FromNativePath(root_));
  std::string rel = relative;
  for (char& c : rel) {
    if (c == '/') c = '\\';
  }
  return dir + rel;
}

std::string ScratchDirTest::StoredPath(const std::string& relative) const {
  return std::string(platform::StripDrivePrefix(WinPath(relative)));
}

std::string ScratchDirTest::NativePath(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void ScratchDirTest::WriteNative(const std::string& relative, const Bytes& content) const {
  fs::create_directories(fs::path(NativePath(relative)).parent_path());
  std::ofstream out(NativePath(relative), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + relative);
}

void ScratchDirTest::WriteNative(const std::string& relative, const std::string& content) const {
  WriteNative(relative, Bytes(content.begin(), content.end()));
}

Bytes ScratchDirTest::ReadNative(const std::string& relative) const {
  std::ifstream in(NativePath(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchDirTest::MakeDirNative(const std::string& relative) const {
  fs::create_directories(NativePath(relative));
}

std::vector<std::string> ScratchDirTest::ListNative(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(NativePath(relative))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReferenceDeflate(const Bytes& input, int level) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

Bytes ReferenceInflate(const Bytes& zipped, std::size_t size) {
  uLongf produced = static_cast<uLongf>(size);
  Bytes out(size + 1);  // uncompress needs a non-null buffer even for an empty stream
  EXPECT_EQ(uncompress(out.data(), &produced, zipped.data(), static_cast<uLong>(zipped.size())),
            Z_OK);
  out.resize(produced);
  return out;
}

Bytes BuildArchive(const Bytes& data, const Bytes& registry, std::int32_t entryCount,
                   std::int32_t registryOffset, std::uint8_t packed) {
  Bytes file = data;
  file.insert(file.end(), registry.begin(), registry.end());
  auto put = [&file](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(file.size()))));
  put(static_cast<std::uint32_t>(entryCount));
  put(1);
  put(packed ? static_cast<std::uint32_t>(registry.size()) : 0);
  put(static_cast<std::uint32_t>(registryOffset));
  file.push_back(packed);
  file.resize(file.size() + 15, 0);
  return file;
}

TRegistryEntry AppendTestBlock(TStream& archive, const std::string& path, const std::string& name,
                               const Bytes& content, TFileCompressionLevel level, double fileDate) {
  TMemoryStream source;
  source.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
  TMemoryStream holder;
  TRegistryEntry entry;
  entry.SetPath(path);
  entry.SetName(name);
  entry.SetFileDate(fileDate);
  WriteDataBlock(archive, source, level, holder, entry);
  return entry;
}

Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool compressible) {
  Bytes out(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    out[i] = compressible ? static_cast<std::uint8_t>("abcdefgh"[(state >> 24) % 4 + (i / 64) % 4])
                          : static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

}  // namespace qvx::test
