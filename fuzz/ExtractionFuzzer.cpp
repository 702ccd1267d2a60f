// Extracts every entry of an arbitrary archive into a scratch destination that sits inside a tree
// of sentinel files, and aborts when anything outside the destination changed: the archive itself,
// the sentinels, the current directory, or the file a symbolic link in the destination points to.
// The first input byte chooses the extraction switches; the rest is the archive.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t switches = data[0];
  // A blank destination means the current directory; the other of the two is watched.
  const bool blankDestination = (switches & 128) != 0;
  const std::string watched = blankDestination ? "dest" : "cwd";
  const qvx::test::ScratchDirectory scratch;
  PlantSentinels(scratch);
  qvx::fuzz::WriteFile(scratch.Native("archive/a.qvx"),
                       qvx::fuzz::WithMatchingChecksum(data + 1, size - 1));
  // The archive's own directory may hold a lock while the archive is read; only the archive's
  // bytes are watched there.
  const Bytes archiveBefore = qvx::fuzz::ReadFile(scratch.Native("archive/a.qvx"));
  const qvx::fuzz::TreeSnapshot outsideBefore = qvx::fuzz::SnapshotTree(scratch.Native("outside"));
  const qvx::fuzz::TreeSnapshot watchedBefore = qvx::fuzz::SnapshotTree(scratch.Native(watched));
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
        engine.CheckPassword();
        engine.ExtractEntries(blankDestination ? std::string() : scratch.Windows("dest"), "");
      }
    } catch (const std::exception&) {
      // A damaged archive or entry ends the extraction: that is allowed, escaping is not.
    }
  }
  if (qvx::fuzz::ReadFile(scratch.Native("archive/a.qvx")) != archiveBefore)
    qvx::fuzz::Fail("extraction changed the archive");
  if (qvx::fuzz::SnapshotTree(scratch.Native("outside")) != outsideBefore)
    qvx::fuzz::Fail("extraction changed a file outside the destination");
  if (qvx::fuzz::SnapshotTree(scratch.Native(watched)) != watchedBefore)
    qvx::fuzz::Fail("extraction changed " + watched + ", which was not its destination");
  return 0;
}
