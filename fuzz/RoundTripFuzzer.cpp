// Adds arbitrary files to a new archive in two rounds (the second may change files already stored),
// extracts everything with paths into an empty directory, and aborts unless the extracted tree is
// the source tree byte for byte. Input: one byte of switches, then records of a name selector, a
// two-byte little-endian length and that many bytes of content.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/MessagesWindow.h"
#include "engine/ZLIBArchiveW.h"
#include "fuzz/FuzzSupport.h"
#include "tests/ScratchDirectory.h"

namespace {

using qvx::fuzz::Bytes;

// Relative source paths in Windows form: letter-case pairs, one name in two directories, blanks,
// a colon that is no drive, a hidden file, a long name.
const std::array<std::string, 12> kNames = {"a.txt",
                                            "A.TXT",
                                            "sub\\a.txt",
                                            "sub\\deep\\b.bin",
                                            "sub\\Deep\\b.bin",
                                            "x y.dat",
                                            "12:00.log",
                                            ".hidden",
                                            "-dash",
                                            "sub\\empty",
                                            std::string(200, 'n'),
                                            "d\\e\\f\\g\\h.i"};

struct SourceFile {
  std::string name;
  Bytes content;
};

std::vector<SourceFile> ParseFiles(const std::uint8_t* data, std::size_t size) {
  std::vector<SourceFile> files;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::string& name = kNames[data[at] % kNames.size()];
    std::size_t length = data[at + 1] | static_cast<std::size_t>(data[at + 2]) << 8;
    at += 3;
    length = std::min(length, size - at);
    files.push_back({name, Bytes(data + at, data + at + length)});
    at += length;
  }
  return files;
}

std::string NativeRelative(std::string windows) {
  for (char& c : windows) {
    if (c == '\\') c = '/';
  }
  return windows;
}

// Writes files[from, to) below src/ of the scratch directory and returns their names as the CR LF
// separated list the engine adds them from.
std::string WriteSources(const qvx::test::ScratchDirectory& scratch,
                         const std::vector<SourceFile>& files, std::size_t from, std::size_t to) {
  std::string list;
  for (std::size_t i = from; i < to; ++i) {
    const std::string native = scratch.Native("src/" + NativeRelative(files[i].name));
    qvx::fuzz::MakeDirectories(native.substr(0, native.rfind('/')));
    qvx::fuzz::WriteFile(native, files[i].content);
    list += files[i].name + "\r\n";
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto level = static_cast<qvx::TFileCompressionLevel>(data[0] % 4);
  const std::vector<SourceFile> files = ParseFiles(data + 1, size - 1);
  const qvx::test::ScratchDirectory scratch;
  qvx::fuzz::MakeDirectories(scratch.Native("src"));
  qvx::fuzz::MakeDirectories(scratch.Native("dest"));
  int errors = 0;
  try {
    const qvx::test::CurrentDirectoryScope cwd(scratch.Native("src"));
    qvx::InMemoryMessagesWindow messages;
    {
      qvx::TZLBArchive writer(messages);
      writer.OnErrorLogged = [&errors](const std::string&) { ++errors; };
      writer.CompressionLevel = level;
      if (!writer.CreateArchive(scratch.Windows("a.qvx"))) qvx::fuzz::Fail("no new archive");
      const std::size_t half = files.size() / 2;
      writer.AddFileList(WriteSources(scratch, files, 0, half));
      writer.AddFileList(WriteSources(scratch, files, half, files.size()));
    }
    qvx::TZLBArchive reader(messages);
    reader.OnErrorLogged = [&errors](const std::string&) { ++errors; };
    reader.ExtractWithPath = true;
    reader.CheckCRC = true;
    if (!reader.OpenArchive(scratch.Windows("a.qvx"))) qvx::fuzz::Fail("the archive does not open");
    reader.ExtractEntries(scratch.Windows("dest"), "");
  } catch (const std::exception& error) {
    qvx::fuzz::Fail(std::string("adding or extracting ordinary files failed: ") + error.what());
  }
  if (errors != 0) qvx::fuzz::Fail("adding or extracting ordinary files reported errors");
  if (qvx::fuzz::SnapshotTree(scratch.Native("src")) !=
      qvx::fuzz::SnapshotTree(scratch.Native("dest")))
    qvx::fuzz::Fail("the extracted files differ from the files added");
  return 0;
}
