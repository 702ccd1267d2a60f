// Extracts every entry of an arbitrary archive into a scratch destination that sits inside a tree
// of sentinel files, and aborts when anything outside the destination changed: the archive itself,
// the sentinels, the current directory (or, when that is the destination, the other directory), or
// the file a symbolic link in the destination points to. The first input byte chooses the
// extraction switches; the rest is the archive.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "engine/MessagesWindow.h"
#include "engine/ZLIBArchiveW.h"
#include "fuzz/FuzzSupport.h"
#include "tests/ScratchDirectory.h"

namespace {

using qvx::fuzz::Bytes;

void PlantSentinels(const qvx::test::ScratchDirectory& scratch) {
  qvx::fuzz::MakeDirectories(scratch.Native("outside/dir"));
  qvx::fuzz::MakeDirectories(scratch.Native("cwd"));
  qvx::fuzz::MakeDirectories(scratch.Native("archive"));
  qvx::fuzz::MakeDirectories(scratch.Native("dest/sub"));
  qvx::fuzz::WriteFile(scratch.Native("outside/sentinel.txt"), Bytes{'o', 'l', 'd'});
  qvx::fuzz::WriteFile(scratch.Native("outside/dir/deep.txt"), Bytes{'d', 'e', 'e', 'p'});
  qvx::fuzz::WriteFile(scratch.Native("cwd/here.txt"), Bytes{'c', 'w', 'd'});
  qvx::fuzz::WriteFile(scratch.Native("dest/existing.txt"), Bytes{'e', 'x'});
  // Extracting an entry of this name must replace the link, never write through it.
  std::filesystem::create_symlink("../outside/sentinel.txt", scratch.Native("dest/link.txt"));
}

// Everything in the scratch directory but the destination and what lies below it.
qvx::fuzz::TreeSnapshot OutsideDestination(const qvx::test::ScratchDirectory& scratch,
                                           const std::string& destination) {
  qvx::fuzz::TreeSnapshot tree = qvx::fuzz::SnapshotTree(scratch.Native());
  std::erase_if(tree, [&destination](const auto& item) {
    return item.first == destination || item.first.starts_with(destination + "/");
  });
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t switches = data[0];
  // A blank destination means the current directory.
  const bool blankDestination = (switches & 128) != 0;
  const std::string destination = blankDestination ? "cwd" : "dest";
  const qvx::test::ScratchDirectory scratch;
  PlantSentinels(scratch);
  qvx::fuzz::WriteFile(scratch.Native("archive/a.qvx"),
                       qvx::fuzz::WithMatchingChecksum(data + 1, size - 1));
  const qvx::fuzz::TreeSnapshot before = OutsideDestination(scratch, destination);
  const qvx::fuzz::TreeSnapshot destinationBefore =
      qvx::fuzz::SnapshotTree(scratch.Native(destination));
  std::set<std::string> entryNames;
  {
    const qvx::test::CurrentDirectoryScope cwd(scratch.Native("cwd"));
    qvx::InMemoryMessagesWindow messages;
    qvx::TZLBArchive engine(messages);
    engine.ExtractWithPath = (switches & 1) != 0;
    engine.CheckCRC = (switches & 2) != 0;
    engine.RefreshSameOrOlder = (switches & 4) != 0;
    if ((switches & 8) != 0) engine.ExtractBehindFoolder = "sub";
    if ((switches & 16) != 0) engine.SubDirLowLevel = ((switches >> 5) & 3) + 8;
    try {
      if (engine.OpenArchive(scratch.Windows("archive/a.qvx"))) {
        for (int i = 0; i < engine.FileCount(); ++i) entryNames.insert(engine.GetEntry(i).Name());
        engine.CheckPassword();
        engine.ExtractEntries(blankDestination ? std::string() : scratch.Windows("dest"), "");
      }
    } catch (const std::exception&) {
      // A damaged archive or entry ends the extraction: that is allowed, escaping is not.
    }
  }
  if (OutsideDestination(scratch, destination) != before)
    qvx::fuzz::Fail("extraction changed something outside its destination " + destination);
  // Whatever the extraction left is an entry's file, a directory or what was there before: no
  // temporary file stays behind, also when an entry was damaged.
  for (const auto& [path, kind] : qvx::fuzz::SnapshotTree(scratch.Native(destination))) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (kind != "d" && !destinationBefore.contains(path) && !entryNames.contains(name))
      qvx::fuzz::Fail("extraction left " + path + ", which no entry names");
  }
  return 0;
}
