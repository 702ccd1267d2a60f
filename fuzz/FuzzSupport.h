#pragma once
// Helpers shared by the fuzz targets: whole-file reads and writes and snapshots of directory
// trees, done natively so that they do not depend on the code under test. Scratch directories come
// from tests/ScratchDirectory.h.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvx::fuzz {

using Bytes = std::vector<std::uint8_t>;

void WriteFile(const std::string& nativePath, const Bytes& content);
Bytes ReadFile(const std::string& nativePath);
void MakeDirectories(const std::string& nativePath);

// Everything below a native directory, by path relative to it: for a regular file "f" and its
// bytes, for a directory "d", for a symbolic link "l" and its target, for anything else "?".
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::string& nativeRoot);

// The input as an archive file: when it is long enough to end in a trailer, the trailer's checksum
// is set to that of the bytes before it, so that random inputs get past the checksum test and reach
// the registry and the data blocks.
Bytes WithMatchingChecksum(const std::uint8_t* data, std::size_t size);

// Reports a broken property of the code under test and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

}  // namespace qvx::fuzz
