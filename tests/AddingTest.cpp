// Adding files to archives and refreshing stored entries: the layout written (read back without the
// engine), the password marker entry, skipped sources, the refresh rule, and the safety of every
// rewrite against failing system calls, cancelling and a second writer.

#include <gtest/gtest.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ZLIBArchiveW.h"
#include "platform/DateTime.h"
#include "platform/FileNameCase.h"
#include "platform/SystemCallFaults.h"
#include "platform/SystemKind.h"
#include "platform/WindowsPath.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;

constexpr std::uint32_t kBlankCrc = 0xE96CCF45;  // CRC-32 of the single byte 0x20
// On an "Adding" line the dots end just before this column and a blank sits in it. Example: for
// "Adding a.txt" (12 characters) a blank and 61 dots fill columns 12 to 73, a blank fills 74, and
// "50%" starts at 75.
constexpr std::size_t kRatioColumn = 74;
constexpr std::int64_t kSomeTime = 1700000000;  // an even second, so FileDate keeps it exactly

Bytes Text(const std::string& text) {
  // The characters' bytes, without any terminator.
  return Bytes(text.begin(), text.end());
}

std::uint32_t ZlibCrc(const Bytes& bytes) {
  // zlib's CRC-32, used to fill entries laid out by hand so that the reader's CRC check accepts
  // them.
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Gives every test a fresh engine whose messages go to an in-memory window. `events` collects each
// text passed to OnErrorLogged. TearDown drops the engine before the scratch directory is removed.
class AddingTest : public test::ScratchDirTest {
 protected:
  // A file of the scratch directory named with a drive prefix in the given letters: on POSIX any
  // drive names the root; on Windows the scratch directory's own drive, written in the letter
  // case of `drive`.
  std::string OnDrive(const std::string& drive, const std::string& relative) const {
    if constexpr (platform::kWindowsSystem) {
      const std::string path = WinPath(relative);
      // Only the first character's case decides whether the drive is lowered. Example: "d:" turns
      // the scratch drive "X:" into "x:".
      const bool lower = drive[0] >= 'a' && drive[0] <= 'z';
      return (lower ? platform::FoldAsciiCase(path.substr(0, 2)) : path.substr(0, 2)) +
             path.substr(2);
    }
    // The drive text is simply put before the scratch path.
    return drive + WinPath(relative);
  }
  void SetUp() override {
    ScratchDirTest::SetUp();
    NewEngine();
  }
  void TearDown() override {
    engine.reset();
    ScratchDirTest::TearDown();
  }

  // A fresh engine with an empty window and no events recorded.
  void NewEngine() {
    // The old engine goes first, so it is gone before the window and the event list it wrote to
    // are cleared for the new one.
    engine.reset();
    window.Clear();
    events.clear();
    engine.emplace(window);
    engine->OnErrorLogged = [this](const std::string& text) { events.push_back(text); };
  }

  std::string ArchiveName() const { return WinPath("test.qvx"); }

  // A new engine on a new archive (any earlier archive file removed).
  void StartNewArchive() {
    // Removing any earlier file makes CreateArchive start from nothing, which is why newArchive()
    // must be true.
    std::filesystem::remove(NativePath("test.qvx"));
    NewEngine();
    ASSERT_TRUE(engine->CreateArchive(ArchiveName()));
    ASSERT_TRUE(engine->newArchive());
  }

  void WriteFile(const std::string& relative, const Bytes& content,
                 std::int64_t modified = kSomeTime) {
    WriteNative(relative, content);
    // The time is set after writing, because writing the content would move it.
    SetModified(relative, modified);
  }
  void SetModified(const std::string& relative, std::int64_t seconds) const {
    test::SetModificationTime(NativePath(relative), seconds);
  }

  // The archive on disk, every entry's contents checked against its size and CRC-32.
  test::ArchiveOnDisk ReadDisk() const {
    test::ArchiveOnDisk disk(ReadNative("test.qvx"));
    EXPECT_TRUE(disk.checksumGood) << "not a valid archive";
    for (const TRegistryEntry& entry : disk.entries) disk.ContentOf(entry);
    return disk;
  }

  // The engine's registry is exactly the one on disk.
  void ExpectEngineMatchesDisk() {
    const test::ArchiveOnDisk disk = ReadDisk();
    // Asserting the count first keeps the index loop within both lists.
    ASSERT_EQ(engine->FileCount(), static_cast<int>(disk.entries.size()));
    for (std::size_t i = 0; i < disk.entries.size(); ++i) {
      EXPECT_EQ(engine->GetEntry(static_cast<int>(i)), disk.entries[i]) << "entry " << i;
    }
  }

  // Temporary files of rewrites and holders left in the scratch directory.
  std::vector<std::string> TemporaryFilesLeft() const {
    std::vector<std::string> left;
    for (const std::string& name : ListNative()) {
      // Only the prefix is checked, so any scratch file whose name starts with "QVX" counts.
      if (name.starts_with("QVX")) left.push_back(name);
    }
    return left;
  }

  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : window.lines()) {
      if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
  }

  // The line of an added file: "Adding <path>", then, when a ratio is shown, a blank and dots up
  // to the ratio column, a blank and the percentage. Returns the percentage shown, if any.
  std::optional<int> RatioShown(const std::string& path) const {
    const std::string head = "Adding " + path;
    const auto lines = LinesStartingWith(head);
    // Exactly one line per file; a duplicate would make the ratio ambiguous.
    if (lines.size() != 1) {
      ADD_FAILURE() << "expected one line for " << path;
      return std::nullopt;
    }
    const std::string& line = lines[0];
    // A line that is just the head carries no ratio.
    if (line == head) return std::nullopt;
    // The line must reach past the ratio column and its blank, so at least one digit follows.
    EXPECT_GT(line.size(), kRatioColumn + 2) << line;
    EXPECT_EQ(line.substr(head.size(), kRatioColumn - head.size()),
              " " + std::string(kRatioColumn - head.size() - 1, '.'))
        << line;
    EXPECT_EQ(line[kRatioColumn], ' ') << line;
    EXPECT_EQ(line.back(), '%') << line;
    // std::stoi stops at the '%', leaving just the number.
    return std::stoi(line.substr(kRatioColumn + 1));
  }

  Bytes ArchiveBytes() const { return ReadNative("test.qvx"); }
  // The inode tells an untouched archive from one replaced by a rename, even when the bytes are
  // the same.
  ino_t ArchiveInode() const {
    struct stat info {};
    EXPECT_EQ(stat(NativePath("test.qvx").c_str(), &info), 0);
    return info.st_ino;
  }

  InMemoryMessagesWindow window;
  std::optional<TZLBArchive> engine;
  // Every text the engine logged, in order; cleared with each NewEngine.
  std::vector<std::string> events;
};

using UpdateTest = AddingTest;
using PasswordTest = AddingTest;
using RewriteSafetyTest = AddingTest;

TEST_F(AddingTest, NewArchiveHoldsTheFilesInSearchOrderThenTheMarker) {
  const Bytes compressible = test::MakeBytes(5000, 1, true);
  const Bytes random = test::MakeBytes(3000, 2);
  WriteFile("src/a.txt", compressible, kSomeTime);
  WriteFile("src/sub/b.bin", random, kSomeTime + 2);
  WriteFile("src/sub/deep/c.txt", Text("hello"), kSomeTime + 4);
  StartNewArchive();

  const double before = platform::Now();
  // Brackets the add with clock readings so that the marker's date can be checked to fall between
  // them.
  engine->AddFiles(WinPath("src\\*.*"));
  const double after = platform::Now();

  const test::ArchiveOnDisk disk = ReadDisk();
  // Files come in search order down the tree, and the marker entry comes after them.
  ASSERT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", "b.bin", "c.txt", "qvx32pwd"}));
  struct Expected {
    std::string directory;  // below the scratch directory
    Bytes content;
    std::int64_t modified;
    std::uint8_t stored;
    std::uint8_t level;
  };
  // Only the compressible file is expected to be deflated at the default level; the random bytes
  // and the five-byte text should be stored unchanged (stored 1, level 0).
  const Expected files[] = {{"src\\", compressible, kSomeTime, 0, fcDefault},
                            {"src\\sub\\", random, kSomeTime + 2, 1, 0},
                            {"src\\sub\\deep\\", Text("hello"), kSomeTime + 4, 1, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const TRegistryEntry& entry = disk.entries[i];
    SCOPED_TRACE(entry.Name());
    EXPECT_EQ(entry.Path(), StoredPath(files[i].directory));
    EXPECT_EQ(disk.ContentOf(disk.entries[i]), files[i].content);
    EXPECT_EQ(entry.Stored(), files[i].stored);
    EXPECT_EQ(entry.Level(), files[i].level);
    EXPECT_EQ(entry.FileDate(), platform::FileTimeToDateTime(files[i].modified));
    // The integer ratio truncates: 150 packed bytes of 5000 give 3, and a stored file gives 100.
    const std::int64_t ratio = std::int64_t{entry.PackedSize()} * 100 / entry.Size();
    EXPECT_EQ(RatioShown(WinPath(files[i].directory) + entry.Name()), static_cast<int>(ratio));
  }

  const TRegistryEntry& marker = disk.entries[3];
  EXPECT_EQ(marker.Path(), StoredPath());
  // The marker holds one blank byte, stored unchanged, which is what gives kBlankCrc.
  EXPECT_EQ(marker.Size(), 1);
  EXPECT_EQ(marker.PackedSize(), 1);
  EXPECT_EQ(marker.Stored(), 1);
  EXPECT_EQ(marker.Level(), 0);
  EXPECT_EQ(marker.Crc(), kBlankCrc);
  EXPECT_EQ(disk.ContentOf(disk.entries[3]), Text(" "));
  // The marker is dated at the moment of the add, not from any file.
  EXPECT_GE(marker.FileDate(), before);
  EXPECT_LE(marker.FileDate(), after);

  // Three "Adding" lines and nothing else: the marker leaves no line and no file behind.
  EXPECT_EQ(LinesStartingWith("Adding").size(), 3u);
  EXPECT_EQ(window.LineCount(), 3);
  EXPECT_TRUE(events.empty());
  // Only the sources and the archive are left: no temporary or holder file.
  EXPECT_EQ(ListNative(), (std::vector<std::string>{"src", "test.qvx"}));
  ExpectEngineMatchesDisk();
  // After the first add the archive no longer counts as new.
  EXPECT_FALSE(engine->newArchive());
}

TEST_F(AddingTest, StoredNameDecidesBetweenAddingAndUpdating) {
  WriteFile("x/a.txt", Text("from x"));
  WriteFile("y/a.txt", Text("from y, longer"));
  struct Case {
    const char* what;
    bool savePaths;
    std::string first;
    std::string second;
    std::string storedPath;
    Bytes content;
  };
  // With paths off, both a.txt files map to one stored name, so the second refreshes the first.
  // With paths on, the drive is dropped, so "C:" and "d:" name the same stored path and the first
  // file's content stays.
  const Case cases[] = {
      {"paths off: same name from two directories", false, WinPath("x\\a.txt"), WinPath("y\\a.txt"),
       "", Text("from y, longer")},
      {"paths on: the drive is not part of the stored name", true, OnDrive("C:", "x\\a.txt"),
       OnDrive("d:", "x\\a.txt"), StoredPath("x\\"), Text("from x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartNewArchive();
    engine->SavePaths = c.savePaths;
    // Items of a list are separated by CRLF.
    engine->AddFileList(c.first + "\r\n" + c.second);

    const test::ArchiveOnDisk disk = ReadDisk();
    ASSERT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", "qvx32pwd"}));
    EXPECT_EQ(disk.entries[0].Path(), c.storedPath);
    EXPECT_EQ(disk.ContentOf(disk.entries[0]), c.content);
    EXPECT_EQ(LinesStartingWith("Adding " + c.first).size(), 1u);
    // The second item yields exactly one "Updating" line, with nothing after the name.
    EXPECT_EQ(LinesStartingWith("Updating " + c.second),
              std::vector<std::string>{"Updating " + c.second});
    ExpectEngineMatchesDisk();
  }
}

TEST_F(AddingTest, NamesDifferingOnlyInLetterCaseAreTwoFiles) {
  // Where the file system ignores case, the two names would be one file, so the test cannot make
  // both.
  if constexpr (platform::kFileNamesIgnoreCase) GTEST_SKIP() << "such names are one file there";
  WriteFile("x/ipt_ECN.h", Text("upper"));
  WriteFile("x/ipt_ecn.h", Text("lower"));
  StartNewArchive();
  engine->AddFileList(WinPath("x\\ipt_ECN.h") + "\r\n" + WinPath("x\\ipt_ecn.h"));
  test::ArchiveOnDisk disk = ReadDisk();
  ASSERT_EQ(disk.Names(), (std::vector<std::string>{"ipt_ECN.h", "ipt_ecn.h", "qvx32pwd"}));
  EXPECT_EQ(disk.ContentOf(disk.entries[0]), Text("upper"));
  EXPECT_EQ(disk.ContentOf(disk.entries[1]), Text("lower"));

  // Each file refreshes its own entry only, by adding and by updating.
  WriteFile("x/ipt_ECN.h", Text("upper, changed"));
  // Adding the upper-case name must refresh only the entry of that exact case.
  engine->AddFileList(WinPath("x\\ipt_ECN.h"));
  disk = ReadDisk();
  EXPECT_EQ(disk.ContentOf("ipt_ECN.h"), Text("upper, changed"));
  EXPECT_EQ(disk.ContentOf("ipt_ecn.h"), Text("lower"));
  WriteFile("x/ipt_ecn.h", Text("lower, changed"));
  // The "*" mask covers every stored entry; only ipt_ecn.h has changed since it was stored.
  engine->UpdateFiles("*");
  disk = ReadDisk();
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"ipt_ECN.h", "ipt_ecn.h", "qvx32pwd"}));
  EXPECT_EQ(disk.ContentOf("ipt_ECN.h"), Text("upper, changed"));
  EXPECT_EQ(disk.ContentOf("ipt_ecn.h"), Text("lower, changed"));
  EXPECT_TRUE(events.empty());
  ExpectEngineMatchesDisk();
}

TEST_F(AddingTest, BlockFormAndRatioLineFollowTheContents) {
  struct Case {
    const char* what;
    Bytes content;
    TFileCompressionLevel level;
    std::uint8_t stored;
    std::optional<int> ratio;  // nothing: no percentage on the line; deflated rows compute it
  };
  // Empty files are stored with no ratio. Data that does not shrink, and level none, are stored
  // and show 100. Maximum level deflates and its ratio is computed below. A MiB of zeros shrinks
  // below 1%, so no percentage is shown.
  const Case cases[] = {
      {"empty file", {}, fcDefault, 1, std::nullopt},
      {"incompressible", test::MakeBytes(4096, 3), fcDefault, 1, 100},
      {"level none", test::MakeBytes(4096, 4, true), fcNone, 1, 100},
      {"level maximum", test::MakeBytes(20000, 5, true), fcMaximum, 0, std::nullopt},
      {"shrinks below 1%", Bytes(1 << 20, 0), fcDefault, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("f.bin", c.content);
    StartNewArchive();
    engine->CompressionLevel = c.level;
    engine->AddFileList(WinPath("f.bin"));

    const test::ArchiveOnDisk disk = ReadDisk();
    const TRegistryEntry& entry = disk.Named("f.bin");
    EXPECT_EQ(disk.ContentOf("f.bin"), c.content);
    EXPECT_EQ(entry.Stored(), c.stored);
    // A level is recorded only for deflated blocks; stored blocks carry 0.
    EXPECT_EQ(entry.Level(), c.stored == 1 ? 0 : static_cast<std::uint8_t>(c.level));
    if (c.stored == 1) {
      EXPECT_EQ(entry.PackedSize(), entry.Size());
    }
    if (c.content.empty()) {
      // An empty file's CRC-32 is 0.
      EXPECT_EQ(entry.Crc(), 0u);
    }
    std::optional<int> expected = c.ratio;
    if (c.level == fcMaximum) {
      // Computed from the stored sizes, because the packed size depends on the deflate library.
      expected = static_cast<int>(std::int64_t{entry.PackedSize()} * 100 / entry.Size());
      EXPECT_LT(*expected, 100);
      EXPECT_GT(*expected, 0);
    }
    EXPECT_EQ(RatioShown(WinPath("f.bin")), expected);
  }
}

// ReadDisk expects a good checksum after each add, first on the new archive and then after copying
// its data area. Reopening with a fresh engine reads the archive back once more.
TEST_F(AddingTest, ArchiveChecksumCoversEveryBlockAroundAnEmptyFile) {
  // The new archive's checksum is carried along as blocks are appended; an empty block in the
  // middle must leave it as it was. Both a new archive and one whose data area is copied.
  WriteFile("a.txt", Text("first"));
  WriteFile("empty.txt", {});
  WriteFile("b.txt", Text("last"));
  WriteFile("c.txt", Text("added later"));
  StartNewArchive();
  engine->AddFileList(WinPath("a.txt") + "\r\n" + WinPath("empty.txt") + "\r\n" + WinPath("b.txt"));
  // Three files and the marker entry.
  EXPECT_EQ(ReadDisk().entries.size(), 4u);
  engine->AddFileList(WinPath("c.txt"));
  EXPECT_EQ(ReadDisk().entries.size(), 5u);
  NewEngine();
  EXPECT_TRUE(engine->OpenArchive(ArchiveName()));
}

TEST_F(AddingTest, LargeFileGoesStraightIntoTheNewArchive) {
  // 21,000,000 bytes, mostly a hole, with a few marks so that the contents are checked.
  constexpr std::size_t kSize = 21000000;
  Bytes expected(kSize, 0);
  // Marks the first byte, one in the middle and the last byte, so a shifted or truncated copy
  // shows.
  for (std::size_t at : {std::size_t{0}, std::size_t{12345678}, kSize - 1}) expected[at] = 0x5A;
  WriteFile("big.bin", {});
  // Growing the file from empty leaves a run of zeros that needs no writing.
  std::filesystem::resize_file(NativePath("big.bin"), kSize);
  {
    std::fstream file(NativePath("big.bin"), std::ios::in | std::ios::out | std::ios::binary);
    for (std::size_t at : {std::size_t{0}, std::size_t{12345678}, kSize - 1}) {
      file.seekp(static_cast<std::streamoff>(at));
      file.put(static_cast<char>(expected[at]));
    }
    // The marks must be on disk before the engine reads the file.
    ASSERT_TRUE(file.flush());
  }
  StartNewArchive();
  // Sampled at each progress call, this is the highest count of QVX files seen at once during the
  // add.
  std::size_t mostTemporaries = 0;
  engine->OnProgress = [&](const std::string&, int) {
    mostTemporaries = std::max(mostTemporaries, TemporaryFilesLeft().size());
  };
  engine->AddFileList(WinPath("big.bin"));

  // The block went straight into the new archive: no holder file beside it.
  EXPECT_EQ(mostTemporaries, 1u);
  EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  const test::ArchiveOnDisk disk = ReadDisk();
  EXPECT_EQ(disk.Named("big.bin").Stored(), 0);
  // EXPECT_TRUE on == avoids printing 21 MB of bytes when the check fails.
  EXPECT_TRUE(disk.ContentOf("big.bin") == expected);
  ExpectEngineMatchesDisk();
}

TEST_F(AddingTest, SourceThatCannotBeReadIsReportedAndTheOthersAdded) {
  struct Case {
    const char* what;
    std::function<void()> prepare;  // makes "bad" unreadable
    std::string item;
    std::string cause = {};  // reported after the text, when the system gave one
  };
  // Each way of being unreadable should give the same report, and the good files after it must
  // still be added.
  const Case cases[] = {
      {"missing", [] {}, WinPath("bad")},
      {"blank line", [] {}, ""},
#ifndef _WIN32  // special files of POSIX
      {"FIFO", [this] { ASSERT_EQ(mkfifo(NativePath("bad").c_str(), 0600), 0); }, WinPath("bad")},
      {"dangling link",
       [this] { std::filesystem::create_symlink(NativePath("nowhere"), NativePath("bad")); },
       WinPath("bad")},
#endif
      {"read error",
       [this] {
         WriteFile("bad", Text("unreadable"));
         // Nothing else is read before the first item's contents when the archive is new and the
         // files are read one after the other.
         engine->PreparingThreads = 1;
         // The next read call fails with EIO; with one preparing thread, that read is bad's
         // content, so the system's text for EIO should follow the report.
         platform::ArmSystemCallFault(platform::SystemCall::Read, 1, EIO);
       },
       WinPath("bad"), "read " + WinPath("bad") + ": " + test::SystemText(EIO)},
  };
  WriteFile("good1.txt", Text("one"));
  WriteFile("good2.txt", Text("two"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SystemCallFaultScope faults;
    // Clears what the previous case left, whether a file, a FIFO or a link.
    std::filesystem::remove(NativePath("bad"));
    StartNewArchive();
    c.prepare();
    engine->AddFileList(c.item + "\r\n" + WinPath("good1.txt") + "\r\n" + WinPath("good2.txt"));
    // Cleared before the archive is read back, so no armed fault is still waiting for a later
    // read.
    platform::ClearSystemCallFaults();

    // A blank item is reported with nothing between the parentheses.
    const std::string report = "Unable to open file (" + c.item + ")";
    std::vector<std::string> expected{report};
    if (!c.cause.empty()) expected.push_back(c.cause);
    EXPECT_EQ(events, expected);
    // Only the report reaches the window; the system's cause goes only to the event log.
    EXPECT_EQ(LinesStartingWith("Unable"), std::vector<std::string>{report});
    const test::ArchiveOnDisk disk = ReadDisk();
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"good1.txt", "good2.txt", "qvx32pwd"}));
    EXPECT_EQ(disk.ContentOf("good2.txt"), Text("two"));
    EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
    ExpectEngineMatchesDisk();
  }
}

TEST_F(AddingTest, ArchiveAndLinesAreTheSameWhateverTheNumberOfThreads) {
  // Files of every kind the writer meets: compressible and not, empty, one too large to hold in
  // memory, a missing one, a stored one to refresh, and (paths not saved) a second file under a
  // stored name taken earlier in the same list, which refreshes the first.
  WriteFile("old.txt", Text("stored before"));
  std::string list = WinPath("old.txt");
  for (std::uint32_t i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bin";
    // Sizes step by 3001 bytes, so f0.bin is empty; even-numbered files are compressible.
    WriteFile(name, test::MakeBytes(i * 3001, i, i % 2 == 0));
    list += "\r\n" + WinPath(name);
  }
  WriteFile("empty.txt", {});
  WriteFile("big.bin", {});
  std::filesystem::resize_file(NativePath("big.bin"), 21000000);
  // With paths off this file's stored name is f3.bin, already taken by the earlier f3.bin in the
  // same list.
  WriteFile("sub/f3.bin", Text("second f3"));
  for (const char* name : {"empty.txt", "missing.txt", "big.bin", "sub/f3.bin"}) {
    list += "\r\n" + WinPath(name);
  }
  StartNewArchive();
  engine->SavePaths = false;
  engine->AddFileList(WinPath("old.txt"));
  // Each run starts again from this archive, so every thread count meets the same stored entry.
  const Bytes before = ArchiveBytes();

  struct Result {
    Bytes archive;
    std::vector<std::string> lines;
    std::vector<std::string> events;
  };
  const auto addWith = [&](unsigned threads) {
    // Restores the archive bytes so that every run starts from the same state.
    WriteNative("test.qvx", before);
    NewEngine();
    engine->SavePaths = false;
    engine->PreparingThreads = threads;
    EXPECT_TRUE(engine->OpenArchive(ArchiveName()));
    engine->AddFileList(list);
    return Result{ArchiveBytes(), window.lines(), events};
  };
  const Result one = addWith(1);
  // 40 numbered files, old.txt, empty.txt, big.bin and the marker; missing.txt is skipped and
  // sub/f3.bin reuses f3.bin's entry.
  EXPECT_EQ(ReadDisk().entries.size(), 44u);
  // old.txt and sub/f3.bin refresh existing entries.
  EXPECT_EQ(LinesStartingWith("Updating").size(), 2u);
  for (const unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(threads);
    const Result many = addWith(threads);
    // Byte-for-byte the same archive; EXPECT_TRUE avoids dumping both archives on failure.
    EXPECT_TRUE(many.archive == one.archive);
    EXPECT_EQ(many.lines, one.lines);
    EXPECT_EQ(many.events, one.events);
  }
}

TEST_F(AddingTest, SourceOfTwoGibibytesIsRefusedByName) {
  WriteFile("huge.bin", {});
  // One byte over 2147483647, the largest signed 32-bit size, which the report must name.
  std::filesystem::resize_file(NativePath("huge.bin"), 2147483648u);
  WriteFile("small.txt", Text("small"));
  StartNewArchive();
  engine->AddFileList(WinPath("huge.bin") + "\r\n" + WinPath("small.txt"));

  // The oversized file gives one event; small.txt is added as usual.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find(WinPath("huge.bin")), std::string::npos) << events[0];
  EXPECT_NE(events[0].find("2147483647"), std::string::npos) << events[0];
  EXPECT_EQ(ReadDisk().Names(), (std::vector<std::string>{"small.txt", "qvx32pwd"}));
  EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
}

TEST_F(AddingTest, DirectoryItemsAreExpandedOnlyWhenAskedFor) {
  WriteFile("dir/a.txt", Text("a"));
  WriteFile("dir/sub/b.txt", Text("b"));
  struct Case {
    bool recurse;
    std::vector<std::string> names;
  };
  // Without recursion a directory item adds nothing, leaving only the marker.
  const Case cases[] = {{false, {"qvx32pwd"}}, {true, {"a.txt", "b.txt", "qvx32pwd"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recurse);
    StartNewArchive();
    engine->RecursePaths = c.recurse;
    // "dir\sub\.." names a directory too, but is never expanded.
    engine->AddFileList(WinPath("dir") + "\r\n" + WinPath("dir\\sub\\.."));

    test::ArchiveOnDisk disk = ReadDisk();
    std::vector<std::string> names = disk.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);  // each file once, although the expansion meets b.txt twice
    EXPECT_TRUE(events.empty());
    ExpectEngineMatchesDisk();
  }
}

TEST_F(AddingTest, OperationsWithoutAnOpenArchiveAreAbandoned) {
  WriteFile("a.txt", Text("a"));
  // Every add and update entry point is expected to throw EArchiveError and log one text when no
  // archive is open.
  const std::function<void(TZLBArchive&)> operations[] = {
      [this](TZLBArchive& e) { e.AddFiles(WinPath("*.txt")); },
      [this](TZLBArchive& e) { e.AddFileList(WinPath("a.txt")); },
      [](TZLBArchive& e) { e.UpdateFiles("*"); },
      [this](TZLBArchive& e) {
        std::vector<std::string> list{WinPath("a.txt")};
        e.UpdateEntries(list);
      },
  };
  for (const auto& operation : operations) {
    NewEngine();
    EXPECT_THROW(operation(*engine), EArchiveError);
    EXPECT_EQ(events, std::vector<std::string>{"No archive is currently open"});
  }
  // No archive file is created by any of the refused operations.
  EXPECT_EQ(ListNative(), std::vector<std::string>{"a.txt"});
}

#ifndef _WIN32  // a second process by fork
TEST_F(AddingTest, TwoProcessesAddingToOneArchiveAtOnceBothLand) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(NativePath("test.qvx"));
    const std::string names[] = {"p" + std::to_string(round) + "a.txt",
                                 "p" + std::to_string(round) + "b.txt"};
    pid_t children[2] = {};
    for (int i = 0; i < 2; ++i) {
      WriteFile(names[i], Text(names[i]));
      // The two children start before either waits, so both adds can run at the same time on one
      // archive name.
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        // Starts as failure; only a successful create followed by the add sets 0. Exceptions are
        // swallowed so the child always reaches _exit.
        int status = 1;
        try {
          InMemoryMessagesWindow childWindow;
          TZLBArchive child(childWindow);
          if (child.CreateArchive(ArchiveName())) {
            child.AddFiles(WinPath(names[i]));
            status = 0;
          }
        } catch (...) {
        }
        // _exit leaves without running the parent's copied static destructors or test framework
        // shutdown in the child.
        _exit(status);
      }
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // Each child must exit normally with status 0.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const test::ArchiveOnDisk disk = ReadDisk();
    std::vector<std::string> stored = disk.Names();
    std::sort(stored.begin(), stored.end());
    // Both children's files land in the one archive, together with a single marker.
    EXPECT_EQ(stored, (std::vector<std::string>{names[0], names[1], "qvx32pwd"}));
    EXPECT_EQ(disk.ContentOf(names[1]), Text(names[1]));
  }
}
#endif

TEST_F(UpdateTest, RefreshRuleComparesTheStoredTimeWithTheFile) {
  struct Case {
    const char* what;
    bool sameOrOlder;
    std::int64_t fileTimeStep;  // the file's time relative to the stored one
    bool refreshed;
  };
  // With the rule on, an entry refreshes when the file is as new as the stored copy or newer. With
  // it off, the entry always refreshes.
  const Case cases[] = {
      {"stored copy newer", true, -10, false},
      {"equal times", true, 0, true},
      {"stored copy older", true, 10, true},
      {"rule off, stored copy newer", false, -10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("a.txt", Text("old"), kSomeTime);
    StartNewArchive();
    engine->AddFileList(WinPath("a.txt"));
    const Bytes before = ArchiveBytes();
    // Recorded so that the "not refreshed" case can prove the file was not replaced.
    const ino_t inode = ArchiveInode();
    WriteFile("a.txt", Text("new contents"), kSomeTime + c.fileTimeStep);

    NewEngine();
    ASSERT_TRUE(engine->OpenArchive(ArchiveName()));
    engine->RefreshSameOrOlder = c.sameOrOlder;
    engine->UpdateFiles("*");

    const test::ArchiveOnDisk disk = ReadDisk();
    const TRegistryEntry& entry = disk.Named("a.txt");
    if (c.refreshed) {
      EXPECT_EQ(disk.ContentOf("a.txt"), Text("new contents"));
      // A refreshed entry takes the file's own time.
      EXPECT_EQ(entry.FileDate(), platform::FileTimeToDateTime(kSomeTime + c.fileTimeStep));
      EXPECT_EQ(LinesStartingWith("Updating "),
                std::vector<std::string>{"Updating " + StoredPath("a.txt")});
      EXPECT_EQ(LinesStartingWith("Updating " + StoredPath("a.txt") + " "),
                std::vector<std::string>{})
          << "an update shows no ratio";
    } else {
      // Nothing qualified: nothing was written at all.
      EXPECT_EQ(ArchiveBytes(), before);
      // Same inode: the archive was not rewritten through a rename either.
      EXPECT_EQ(ArchiveInode(), inode);
      EXPECT_TRUE(window.lines().empty());
    }
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", "qvx32pwd"}));
    ExpectEngineMatchesDisk();
  }
}

TEST_F(UpdateTest, ItemNamingNoEntryIsIgnored) {
  WriteFile("a.txt", Text("a"));
  WriteFile("other.txt", Text("other"));
  for (const bool sameOrOlder : {false, true}) {
    SCOPED_TRACE(sameOrOlder);
    StartNewArchive();
    engine->AddFileList(WinPath("a.txt"));
    engine->RefreshSameOrOlder = sameOrOlder;
    std::vector<std::string> list{WinPath("other.txt")};
    // other.txt has no stored entry, so updating it must neither add it nor log anything.
    engine->UpdateEntries(list);

    EXPECT_EQ(ReadDisk().Names(), (std::vector<std::string>{"a.txt", "qvx32pwd"}));
    EXPECT_TRUE(events.empty());
    ExpectEngineMatchesDisk();
  }
}

TEST_F(UpdateTest, EntriesWithOneKeyTakeTheItemsInListOrder) {
  // Two entries with the same key, laid out by hand: each takes the next item with that name.
  std::vector<TRegistryEntry> entries(2);
  Bytes registry;
  // Both entries carry the key "a.txt", pointing at three bytes each of "AAABBB".
  for (std::int32_t i = 0; i < 2; ++i) {
    TRegistryEntry& entry = entries[static_cast<std::size_t>(i)];
    entry.SetName("a.txt");
    entry.SetSize(3);
    entry.SetPackedSize(3);
    // Offsets 0 and 3 place the two blocks one after the other.
    entry.SetOffset(3 * i);
    entry.SetCrc(ZlibCrc(Text(i == 0 ? "AAA" : "BBB")));
    entry.SetStored(1);
    const auto record = entry.bytes();
    registry.insert(registry.end(), record.begin(), record.end());
  }
  WriteNative("test.qvx", test::BuildArchive(Text("AAABBB"), registry, 2, 6, 0));
  WriteFile("x/a.txt", Text("from x"));
  WriteFile("y/a.txt", Text("from y"));
  ASSERT_TRUE(engine->OpenArchive(ArchiveName()));
  // With paths off, x\a.txt and y\a.txt both key as a.txt, so each entry takes the next item in
  // list order.
  engine->SavePaths = false;

  std::vector<std::string> list{WinPath("x\\a.txt"), WinPath("y\\a.txt")};
  engine->UpdateEntries(list);

  const test::ArchiveOnDisk disk = ReadDisk();
  ASSERT_EQ(disk.entries.size(), 2u);
  EXPECT_EQ(disk.ContentOf(disk.entries[0]), Text("from x"));
  EXPECT_EQ(disk.ContentOf(disk.entries[1]), Text("from y"));
  ExpectEngineMatchesDisk();
}

TEST_F(UpdateTest, MissingFileIsReportedAndItsEntryKept) {
  WriteFile("a.txt", Text("a old"));
  WriteFile("b.txt", Text("b old"));
  StartNewArchive();
  engine->AddFileList(WinPath("a.txt") + "\r\n" + WinPath("b.txt"));
  // a.txt disappears while b.txt changes, so one update meets both cases.
  std::filesystem::remove(NativePath("a.txt"));
  WriteFile("b.txt", Text("b new"));

  engine->UpdateFiles("*");

  // The report names the stored path, because the update starts from the entry rather than from a
  // list item.
  const std::string report = "Unable to open file (" + StoredPath("a.txt") + ")";
  EXPECT_EQ(events, std::vector<std::string>{report});
  EXPECT_EQ(LinesStartingWith("Unable"), std::vector<std::string>{report});
  const test::ArchiveOnDisk disk = ReadDisk();
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", "b.txt", "qvx32pwd"}));
  // The entry of the missing file keeps its old content.
  EXPECT_EQ(disk.ContentOf("a.txt"), Text("a old"));
  EXPECT_EQ(disk.ContentOf("b.txt"), Text("b new"));
  ExpectEngineMatchesDisk();
}

TEST_F(UpdateTest, MarkerEntryIsNeverReplacedByAFile) {
  WriteFile("a.txt", Text("a"));
  StartNewArchive();
  engine->SavePaths = false;
  engine->AddFileList(WinPath("a.txt"));
  // The marker follows a.txt; a copy is kept to compare its date afterwards.
  const TRegistryEntry marker = ReadDisk().entries[1];
  const ino_t inode = ArchiveInode();

  // Neither a mask nor a file that happens to carry the marker's name reaches the marker entry.
  engine->UpdateFiles("*.none");
  // A mask matching nothing rewrites nothing, so the inode stays the same.
  EXPECT_EQ(ArchiveInode(), inode);
  WriteFile("qvx32pwd", Text("not a blank"));
  engine->AddFileList(WinPath("qvx32pwd"));

  const test::ArchiveOnDisk disk = ReadDisk();
  ASSERT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", "qvx32pwd"}));
  // The marker still holds its single blank, with its original date.
  EXPECT_EQ(disk.ContentOf(disk.entries[1]), Text(" "));
  EXPECT_EQ(disk.entries[1].FileDate(), marker.FileDate());
  EXPECT_TRUE(engine->CheckPassword());
}

TEST_F(PasswordTest, MarkerEntryCarriesTheTrimmedPassword) {
  struct Case {
    std::string written;
    std::string markerName;
    std::vector<std::string> accepted;
    std::vector<std::string> refused;
  };
  // The marker name is "qvx32pwd" followed by the password without its outer blanks. The check is
  // expected to ignore letter case and outer blanks, but not inner ones. 192 characters are
  // accepted.
  const Case cases[] = {
      {"", "qvx32pwd", {"", "   "}, {"x"}},
      {"Secret", "qvx32pwdSecret", {"Secret", "sECRET", " Secret "}, {"", "Secret2", "Secre"}},
      {"  pw word  ", "qvx32pwdpw word", {"pw word"}, {"", "pw  word", "pw"}},
      {std::string(192, 'k'), "qvx32pwd" + std::string(192, 'k'), {std::string(192, 'K')}, {""}},
  };
  WriteFile("a.txt", Text("a"));
  WriteFile("b.txt", Text("b"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markerName);
    StartNewArchive();
    engine->Password = c.written;
    engine->AddFileList(WinPath("a.txt"));
    // A second add with the same password adds no second marker entry.
    engine->AddFileList(WinPath("b.txt"));

    const test::ArchiveOnDisk disk = ReadDisk();
    // The marker comes right after the first add's file; the second add places b.txt after it and
    // adds no second marker.
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"a.txt", c.markerName, "b.txt"}));
    for (const std::string& password : c.accepted) {
      engine->Password = password;
      EXPECT_TRUE(engine->CheckPassword()) << "'" << password << "'";
    }
    for (const std::string& password : c.refused) {
      engine->Password = password;
      EXPECT_FALSE(engine->CheckPassword()) << "'" << password << "'";
    }
    // The marker never shows an "Adding" line.
    EXPECT_EQ(LinesStartingWith("Adding").size(), 2u);
  }
}

TEST_F(PasswordTest, UnusablePasswordIsRefusedBeforeAnythingIsWritten) {
  WriteFile("a.txt", Text("a"));
  StartNewArchive();
  engine->AddFileList(WinPath("a.txt"));
  const Bytes existing = ArchiveBytes();

  // One character over 192, the characters a file name cannot hold, a tab and a control character.
  const std::string refused[] = {std::string(193, 'x'),
                                 "a\\b",
                                 "a/b",
                                 "a:b",
                                 "a*b",
                                 "a?b",
                                 "a\"b",
                                 "a<b",
                                 "a>b",
                                 "a|b",
                                 "a\tb",
                                 std::string("a\x01")};
  for (const std::string& password : refused) {
    SCOPED_TRACE(password);
    // Checked both against the existing archive and against a name that does not exist yet.
    for (const bool newArchive : {false, true}) {
      NewEngine();
      const std::string name = newArchive ? WinPath("new.qvx") : ArchiveName();
      ASSERT_TRUE(engine->CreateArchive(name));
      engine->Password = password;
      EXPECT_THROW(engine->AddFileList(WinPath("a.txt")), EArchiveError);
      ASSERT_EQ(events.size(), 1u);
      // Every refusal is expected to name the 192-character limit.
      EXPECT_NE(events[0].find("192"), std::string::npos) << events[0];
    }
    EXPECT_EQ(ArchiveBytes(), existing);
    // No new.qvx was created, and test.qvx kept its bytes.
    EXPECT_EQ(ListNative(), (std::vector<std::string>{"a.txt", "test.qvx"}));
  }
}

TEST_F(PasswordTest, MarkerPathIsTheArchiveDirectoryAsAddingStoresIt) {
  WriteFile("a.txt", Text("a"));
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    std::string archive;
    bool savePaths;
    std::string path;
  };
  const Case cases[] = {
      {"paths on, drive removed", OnDrive("C:", "test.qvx"), true, StoredPath()},
      {"paths off", ArchiveName(), false, ""},
      {"archive named without a directory", "test.qvx", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(NativePath("test.qvx"));
    // Makes the scratch directory current, so "test.qvx" without a directory lands there; it is
    // restored right after the add.
    std::filesystem::current_path(NativePath());
    NewEngine();
    ASSERT_TRUE(engine->CreateArchive(c.archive));
    engine->SavePaths = c.savePaths;
    engine->AddFiles(WinPath("*.none"));  // matches nothing: the marker entry alone
    std::filesystem::current_path(cwd);

    const test::ArchiveOnDisk disk = ReadDisk();
    ASSERT_EQ(disk.Names(), std::vector<std::string>{"qvx32pwd"});
    // The marker's path is the archive's directory, stored as adding stores paths: the drive is
    // dropped, it is empty with paths off, and it is empty when the archive name has no directory.
    EXPECT_EQ(disk.entries[0].Path(), c.path);
  }
}

TEST_F(RewriteSafetyTest, FailingSystemCallLeavesTheOldOrTheCompleteNewArchive) {
  using platform::SystemCall;
  struct Operation {
    const char* what;
    std::vector<std::string> names;  // of the complete new archive
    Bytes aContent;                  // of a.txt in it
    std::function<void()> run;
  };
  const Operation operations[] = {
      {"add",
       {"a.txt", "qvx32pwd", "b.txt"},
       Text("a old"),
       [this] { engine->AddFileList(WinPath("b.txt")); }},
      {"update", {"a.txt", "qvx32pwd"}, Text("a new"), [this] { engine->UpdateFiles("*"); }},
  };
  const SystemCall calls[] = {SystemCall::Write, SystemCall::Fsync, SystemCall::Rename};
  for (const Operation& operation : operations) {
    for (const SystemCall call : calls) {
      for (const int error : {EIO, ENOSPC}) {
        SCOPED_TRACE(operation.what);
        Bytes old;
        // Set when the operation throws; reset at the start of each run.
        bool raised = false;
        // The count returned must be above zero, so the armed fault struck at least one run of
        // each call and errno.
        const unsigned struck = test::SweepNthCall(
            call, error,
            [&] {
              // Each run rebuilds the same starting archive, then changes a.txt and writes b.txt,
              // so the operation always has work to do.
              WriteFile("a.txt", Text("a old"));
              StartNewArchive();
              engine->AddFileList(WinPath("a.txt"));
              WriteFile("a.txt", Text("a new"));
              WriteFile("b.txt", Text("b"));
              old = ArchiveBytes();
            },
            [&] {
              raised = false;
              try {
                operation.run();
              } catch (const std::exception&) {
                raised = true;
              }
            },
            [&](unsigned, bool faultStruck) {
              // Whatever happens, no temporary file may remain, and the engine's registry must
              // match the disk.
              EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
              ExpectEngineMatchesDisk();
              // A run the fault never struck must finish without an exception.
              if (!faultStruck) {
                EXPECT_FALSE(raised);
              }
              // A failure before the rename must leave the old archive exactly as it was.
              if (raised && ArchiveBytes() == old) return;
              // Otherwise the new archive is complete (a failure after the rename is still
              // reported).
              const test::ArchiveOnDisk disk = ReadDisk();
              EXPECT_EQ(disk.Names(), operation.names);
              // Update refreshes a.txt to its new content; add leaves it as it was and appends
              // b.txt.
              EXPECT_EQ(disk.ContentOf("a.txt"), operation.aContent);
            });
        EXPECT_GT(struck, 0u) << "the fault never struck";
      }
    }
  }
}

TEST_F(RewriteSafetyTest, CancelledAddLeavesTheArchiveAndNoTemporaryFile) {
  WriteFile("a.txt", Text("a"));
  WriteFile("big.bin", {});
  // A large source, so the add gets to report progress before it finishes.
  std::filesystem::resize_file(NativePath("big.bin"), 21000000);
  StartNewArchive();
  engine->AddFileList(WinPath("a.txt"));
  const Bytes old = ArchiveBytes();

  int calls = 0;
  engine->OnProgress = [&calls](const std::string&, int) {
    ++calls;
    // Cancels at the very first progress report.
    throw EArchiveCancelled();
  };
  EXPECT_THROW(engine->AddFileList(WinPath("big.bin")), EArchiveCancelled);

  // The throw ends the add at once: progress is not reported again.
  EXPECT_EQ(calls, 1);
  // The archive keeps its old bytes, and the partial rewrite leaves no file behind.
  EXPECT_EQ(ArchiveBytes(), old);
  EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  ExpectEngineMatchesDisk();
}

}  // namespace
}  // namespace qvx
