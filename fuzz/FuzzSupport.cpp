/*
 * Native file helpers for the fuzz targets, plus checksum patching of inputs and the abort that
 * reports a broken property. SnapshotTree packs each entry's kind and content into one string, so
 * two trees compare by map equality.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ArchiveFormat.h"
#include "engine/Crc32.h"

namespace fs = std::filesystem;

namespace qvx::fuzz {

void WriteFile(const std::string& nativePath, const Bytes& content) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
  // The stream state is checked once, after the write, so a failed open is also reported here.
  if (!out) Fail("cannot write " + nativePath);
}

Bytes ReadFile(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) Fail("cannot read " + nativePath);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeDirectories(const std::string& nativePath) {
  fs::create_directories(nativePath);
}

TreeSnapshot SnapshotTree(const std::string& nativeRoot) {
  TreeSnapshot tree;
  // The iterator does not descend into linked directories, so a link is recorded by its target and
  // not walked.
  for (auto it = fs::recursive_directory_iterator(nativeRoot);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), nativeRoot).string();
    // symlink_status describes the link itself, which is why links are tested before directories
    // and regular files.
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      tree[relative] = "l" + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(status)) {
      tree[relative] = "d";
    } else if (fs::is_regular_file(status)) {
      const Bytes content = ReadFile(it->path().string());
      tree[relative] = "f" + std::string(content.begin(), content.end());
    } else {
      tree[relative] = "?";
    }
  }
  return tree;
}

Bytes WithMatchingChecksum(const std::uint8_t* data, std::size_t size) {
  Bytes archive(data, data + size);
  if (size >= kTrailerSize) {
    // Only the bytes before the trailer are checksummed. The CRC is stored in the trailer's first
    // four bytes, low byte first. Inputs shorter than a trailer are returned unchanged.
    const std::size_t body = size - kTrailerSize;
    const std::uint32_t crc = Crc32(data, body);
    for (std::size_t i = 0; i < 4; ++i)
      archive[body + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  return archive;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace qvx::fuzz
