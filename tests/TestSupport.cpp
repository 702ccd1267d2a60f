#include "tests/TestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/DataBlock.h"
#include "platform/NativePath.h"

namespace fs = std::filesystem;

namespace qvx::test {

std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(QVX_TEST_FIXTURES) + "/" + name);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ScratchDirTest::SetUp() {
  scratch_ = std::make_unique<ScratchDirectory>();
  root_ = scratch_->Native();
}

void ScratchDirTest::TearDown() {
  scratch_.reset();
}

std::string ScratchDirTest::WinPath(const std::string& relative) const {
  std::string dir = platform::FromNativePath(root_) + "\\";
  std::string rel = relative;
  for (char& c : rel) {
    if (c == '/') c = '\\';
  }
  return dir + rel;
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
