/*
 * Exercises DirectorySearch on a scratch tree holding plain, hidden, read-only and oddly named
 * files, directories, links and a FIFO. Each case runs through the fixture's Search helper. The
 * helper drains Next until it returns false, keeps every found entry by name, and keeps every
 * entry handed to the skip callback by path with its reason. It fails when anything is reported
 * twice or when Next yields more after ending. The tests then compare names, attributes, sizes,
 * times and the skipped map for a given pattern, attribute mask and SearchFor choice.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SystemCallFaults.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

using Names = std::set<std::string>;

// Admits hidden, system and directory entries; ordinary files need no bit, as the cases with a
// mask of zero show.
constexpr std::uint32_t kAllAttributes = faHidden | faSysFile | faDirectory;
// Fixed modification time stamped on a.txt in SetUp; both the file and the link to it must report
// it back through FileTimeToDateTime.
constexpr time_t kTargetTime = 1000000001;

// A small tree with one entry of every kind the search tells apart.
class DirectorySearchTest : public test::ScratchDirTest {
 protected:
  // One entry of each kind: names with and without a dot, a leading-dot file and directory
  // (reported hidden), a 0444 file (read-only), a name holding a backslash, links to a file, a
  // directory and nothing, and a FIFO.
  void SetUp() override {
    ScratchDirTest::SetUp();
    WriteNative("a.txt", test::MakeBytes(1000, 1));
    WriteNative("B.TXT", "b");
    WriteNative("noext", "n");
    WriteNative(".hidden", "h");
    WriteNative("ro.txt", "r");
    ASSERT_EQ(chmod(NativePath("ro.txt").c_str(), 0444), 0);
    WriteNative("back\\slash", "x");
    MakeDirNative("sub");
    MakeDirNative(".hsub");
    // Both access and modification time are set, so the last-write time read back is exactly
    // kTargetTime.
    const timespec times[2] = {{kTargetTime, 0}, {kTargetTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath("a.txt").c_str(), times, 0), 0);
    MakeLink("a.txt", "link.txt");
    MakeLink("sub", "linkdir");
    // The target "missing" is never created, so this link dangles.
    MakeLink("missing", "dangling");
    ASSERT_EQ(mkfifo(NativePath("fifo").c_str(), 0600), 0) << std::strerror(errno);
  }

  void MakeLink(const std::string& target, const std::string& link) const {
    ASSERT_EQ(symlink(target.c_str(), NativePath(link).c_str()), 0) << std::strerror(errno);
  }

  struct Result {
    std::map<std::string, FoundFile> found;
    std::map<std::string, std::string> skipped;  // path -> reason
  };

  // The skip callback fails on a path given twice; found is keyed by name, so a name found twice
  // fails too.
  static Result Search(const std::string& directory, const std::string& pattern, std::uint32_t mask,
                       SearchFor what = SearchFor::Everything) {
    Result result;
    DirectorySearch search(
        directory, pattern, mask,
        [&](const std::string& path, const std::string& reason) {
          EXPECT_TRUE(result.skipped.emplace(path, reason).second) << path;
        },
        what);
    FoundFile file;
    while (search.Next(file)) {
      EXPECT_TRUE(result.found.emplace(file.name, file).second) << "reported twice: " << file.name;
    }
    // One more Next after the loop ended checks that an ended search stays ended.
    EXPECT_FALSE(search.Next(file)) << "an ended search found more";
    return result;
  }

  static Names NamesOf(const Result& result) {
    Names names;
    for (const auto& [name, file] : result.found) names.insert(name);
    return names;
  }
};

TEST_F(DirectorySearchTest, PatternsAndAttributeMasksSelectEntries) {
  struct Case {
    const char* pattern;
    std::uint32_t mask;
    Names expected;
  };
  // What mask 0 yields: no hidden names, no directories, and none of the entries that go to the
  // skip handler.
  const Names plain = {"B.TXT", "a.txt", "link.txt", "noext", "ro.txt"};
  // "*.*" also matches noext, so a dot in the pattern needs none in the name; "?.TXT" ignores
  // letter case; "." and ".." appear only with faDirectory, and ".*" finds them beside the hidden
  // entries.
  const Case cases[] = {
      {"*", 0, plain},
      {"*.*", 0, plain},  // names without a dot too
      {"*.txt", 0, {"B.TXT", "a.txt", "link.txt", "ro.txt"}},
      {"?.TXT", 0, {"B.TXT", "a.txt"}},
      {"*", faHidden, {"B.TXT", "a.txt", "link.txt", "noext", "ro.txt", ".hidden"}},
      {"*", faDirectory, {"B.TXT", "a.txt", "link.txt", "noext", "ro.txt", ".", "..", "sub"}},
      {"*",
       faHidden | faDirectory,
       {"B.TXT", "a.txt", "link.txt", "noext", "ro.txt", ".hidden", ".", "..", "sub", ".hsub"}},
      {"s*", faDirectory, {"sub"}},
      {".*", kAllAttributes, {".", "..", ".hidden", ".hsub"}},
      {"nothing*", kAllAttributes, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(NamesOf(Search(WinPath(), c.pattern, c.mask)), c.expected);
  }
}

TEST_F(DirectorySearchTest, ASearchForDirectoriesReportsTheDirectoriesTheMaskAdmits) {
  struct Case {
    std::uint32_t mask;
    Names expected;
  };
  const Case cases[] = {
      {faDirectory, {".", "..", "sub"}},
      {faHidden | faDirectory, {".", "..", "sub", ".hsub"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // DirectoriesOnly drops files even where the mask admits them, and directories still need
    // faDirectory: mask 0 yields nothing.
    const Result result = Search(WinPath(), "*", c.mask, SearchFor::DirectoriesOnly);
    EXPECT_EQ(NamesOf(result), c.expected);
    // A link to a directory is told as in any search that asks for directories; the dangling link
    // and the FIFO are no directories and pass quietly.
    if ((c.mask & faDirectory) != 0) {
      EXPECT_EQ(result.skipped, (std::map<std::string, std::string>{
                                    {WinPath("linkdir"), "symbolic link to a directory"}}));
    }
  }
}

// The two files differ only in letter case. A pattern without wildcards that spells one of them
// exactly yields just that one; otherwise letter case is ignored, so A.TXT finds a.txt.
TEST_F(DirectorySearchTest, ANameWithoutWildcardsPrefersItsOwnLetters) {
  WriteNative("ipt_ECN.h", "upper");
  WriteNative("ipt_ecn.h", "lower");
  const struct {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"ipt_ECN.h", {"ipt_ECN.h"}},
      {"ipt_ecn.h", {"ipt_ecn.h"}},
      {"IPT_ECN.H", {"ipt_ECN.h", "ipt_ecn.h"}},  // no exact name: any letter case
      {"ipt_?cn.h", {"ipt_ECN.h", "ipt_ecn.h"}},
      {"A.TXT", {"a.txt"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesOf(Search(WinPath(), c.pattern, 0)), c.expected) << c.pattern;
  }
}

TEST_F(DirectorySearchTest, ReportsAttributesSizesAndLinkTargets) {
  const Result result = Search(WinPath(), "*", kAllAttributes);
  const double targetTime = FileTimeToDateTime(kTargetTime);

  const FoundFile& file = result.found.at("a.txt");
  // A plain writable file reports no attribute bits at all.
  EXPECT_EQ(file.attributes, 0u);
  EXPECT_EQ(file.size, 1000);
  EXPECT_EQ(file.lastWriteTime, targetTime);

  // A link to a file stands for the file: its size and time, not the link's.
  const FoundFile& link = result.found.at("link.txt");
  EXPECT_EQ(link.attributes, 0u);
  EXPECT_EQ(link.size, 1000);
  EXPECT_EQ(link.lastWriteTime, targetTime);

  // Mode 0444 maps to faReadOnly and a leading dot to faHidden; a hidden directory carries both
  // faHidden and faDirectory, and a directory's size is zero.
  EXPECT_EQ(result.found.at("ro.txt").attributes, faReadOnly);
  EXPECT_EQ(result.found.at(".hidden").attributes, faHidden);
  EXPECT_EQ(result.found.at(".hsub").attributes, faHidden | faDirectory);
  EXPECT_EQ(result.found.at("sub").attributes, faDirectory);
  EXPECT_EQ(result.found.at("sub").size, 0);
  EXPECT_EQ(result.found.at(".").attributes, faDirectory);
}

TEST_F(DirectorySearchTest, EntriesThatCannotBeReportedGoToSkippedHandler) {
  const Result result = Search(WinPath(), "*", kAllAttributes);
  const std::map<std::string, std::string> expected = {
      {WinPath("linkdir"), "symbolic link to a directory"},
      {WinPath("dangling"), "dangling symbolic link"},
      {WinPath("fifo"), "not a regular file or directory"},
      // The name's own backslash is quoted, so it is shown as it is on disk.
      {WinPath("back\\\\slash"), "name cannot be written in Windows form"},
  };
  EXPECT_EQ(result.skipped, expected);
  // ToDisplayText turns the quoted Windows form back into the native name, so the doubled
  // backslash stands for the single one on disk.
  EXPECT_EQ(ToDisplayText(WinPath("back\\\\slash")), NativePath("back\\slash"));
  for (const char* name : {"linkdir", "dangling", "fifo", "back\\slash"}) {
    EXPECT_EQ(result.found.count(name), 0u) << name;
  }
}

TEST_F(DirectorySearchTest, SkipsQuietlyWhatPatternOrMaskLeavesOut) {
  // A link to a directory counts as a directory: without faDirectory it is simply not asked for.
  EXPECT_EQ(Search(WinPath(), "*", 0).skipped.count(WinPath("linkdir")), 0u);
  // None of the unreportable entries ends in .txt, so with this pattern nothing reaches the
  // handler.
  EXPECT_TRUE(Search(WinPath(), "*.txt", kAllAttributes).skipped.empty());
}

TEST_F(DirectorySearchTest, DirectoryMayBeGivenWithoutTrailingBackslash) {
  std::string directory = WinPath();
  // Without the trailing backslash the search must add the separator itself; the skipped fifo
  // still comes out with it.
  directory.pop_back();
  const Result result = Search(directory, "?.txt", 0);
  EXPECT_EQ(NamesOf(result), (Names{"B.TXT", "a.txt"}));
  EXPECT_EQ(Search(directory, "fifo", 0).skipped.begin()->first, WinPath("fifo"));
}

TEST_F(DirectorySearchTest, EmptyDirectoryMeansCurrentDirectory) {
  WriteNative("sub/here.txt", "h");
  // The search runs inside sub and the old directory is restored before any check, so a failing
  // expectation cannot leave the process elsewhere.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(NativePath("sub"));
  const Result result = Search("", "*.txt", 0);
  std::filesystem::current_path(saved);
  EXPECT_EQ(NamesOf(result), Names{"here.txt"});
}

TEST_F(DirectorySearchTest, UnreadableDirectoryYieldsNothing) {
  // Neither a missing directory nor a path naming a file yields entries; the missing one reports
  // nothing skipped either.
  const Result missing = Search(WinPath("missing"), "*", kAllAttributes);
  EXPECT_TRUE(missing.found.empty());
  EXPECT_TRUE(missing.skipped.empty());

  const Result file = Search(WinPath("a.txt"), "*", kAllAttributes);
  EXPECT_TRUE(file.found.empty());
}

TEST_F(DirectorySearchTest, ReadFailureEndsSearchWithMessage) {
  // The fault is armed only within this scope. A failing read ends the search with no entries and
  // a single skipped report, made against the directory itself.
  SystemCallFaultScope faults;
  ArmSystemCallFault(SystemCall::Read, 1, EIO);
  const Result result = Search(WinPath(), "*", kAllAttributes);
  EXPECT_TRUE(result.found.empty());
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped.begin()->first, WinPath());
}

}  // namespace
}  // namespace qvx::platform
