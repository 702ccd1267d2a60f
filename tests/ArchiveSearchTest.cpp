// Wildcard masks, resolving a file mask, and the file-system search of one directory and of the
// directories below it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ZLIBArchiveW.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Opens the engine's work text and its selection of entries to the tests.
class SearchArchive : public TZLBArchive {
 public:
  using TZLBArchive::SelectEntries;
  using TZLBArchive::TZLBArchive;
  std::string& workText() { return WorkText; }
};

// ---- MatchesMask ----------------------------------------------------------------------------

struct MaskCase {
  std::string key;
  std::string mask;
  bool matches;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << "key '" << c.key.substr(0, 40) << (c.key.size() > 40 ? "...'" : "'") << " mask '" << c.mask
      << "'";
}

class MatchesMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchesMaskTest, MatchesTheWholeKey) {
  InMemoryMessagesWindow window;
  const SearchArchive archive(window);
  EXPECT_EQ(archive.MatchesMask(GetParam().key, GetParam().mask), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    MatchesMask, MatchesMaskTest,
    ::testing::Values(
        // The star runs across directory levels; the mask covers the whole key.
        MaskCase{"\\db\\a.dbf", "*.dbf", true}, MaskCase{"\\db\\a.dbf", "a.dbf", false},
        MaskCase{"\\db\\old\\a.dbf", "*\\old\\*", true},
        MaskCase{"\\db\\old\\a.dbf", "\\db\\?.dbf", false},
        MaskCase{"\\db\\a.dbf", "\\db\\?.dbf", true},
        // Case of A-Z only.
        MaskCase{"A.DBF", "a.dbf", true}, MaskCase{"a.dbf", "A.DBF", true},
        MaskCase{"\xC4.txt", "\xE4.txt", false}, MaskCase{"\xC4.txt", "?.txt", true},
        // "*.*" needs a dot; a star may stand for nothing.
        MaskCase{"readme", "*.*", false}, MaskCase{"read.me", "*.*", true},
        MaskCase{"a", "a*", true}, MaskCase{"abc", "a*", true}, MaskCase{"abc", "a*c*", true},
        MaskCase{"ab", "a?b", false}, MaskCase{"abc", "ab", false}, MaskCase{"ab", "abc", false},
        // Keys beginning with the password marker, in exactly its letters, never match.
        MaskCase{"qvx32pwd", "*", false}, MaskCase{"qvx32pwdsecret", "qvx32pwd*", false},
        MaskCase{"QVX32PWD", "*", true}, MaskCase{"\\x\\qvx32pwd", "*", true},
        // A blank mask matches nothing; otherwise its blanks count.
        MaskCase{"x", "  ", false}, MaskCase{"x", "", false}, MaskCase{"", "", false},
        MaskCase{"", "*", true}, MaskCase{"a", " a", false}, MaskCase{" a", " a", true},
        // Backtracking over many stars stays cheap and correct.
        MaskCase{std::string(5000, 'a'), "*a*a*a*a*a*a*a*b", false},
        MaskCase{std::string(5000, 'a') + "b", "*a*a*a*a*a*a*a*b", true}));

// ---- ResolveFileMask ------------------------------------------------------------------------

// Runs each test in its scratch directory and restores the working directory afterwards.
class ResolveFileMaskTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    saved_ = fs::current_path();
    fs::current_path(NativePath());
  }
  void TearDown() override {
    fs::current_path(saved_);
    ScratchDirTest::TearDown();
  }
  // The current directory in Windows form, as the system reports it.
  static std::string Cwd() {
    std::string cwd = fs::current_path().string();
    std::replace(cwd.begin(), cwd.end(), '/', '\\');
    return cwd;
  }

 private:
  fs::path saved_;
};

TEST_F(ResolveFileMaskTest, SplitsIntoAnAbsoluteDirectoryAndAPattern) {
  const struct {
    std::string mask;
    std::string directory;
    std::string pattern;
  } cases[] = {
      {"db\\*.txt", Cwd() + "\\db\\", "*.txt"},
      {"*.txt", Cwd(), "*.txt"},
      {"C:\\x\\*.txt", "C:\\x\\", "*.txt"},
      {"\\x\\*.txt", "\\x\\", "*.txt"},
      {"C:*.txt", "C:", "*.txt"},
      // A network name loses one of its leading backslashes.
      {"\\\\server\\share\\*.txt", "\\server\\share\\", "*.txt"},
      {"a\\\\\\b\\*.txt", Cwd() + "\\a\\b\\", "*.txt"},
      // Only a leading letter and colon is a drive; any other colon belongs to a name.
      {"12:00\\*.log", Cwd() + "\\12:00\\", "*.log"},
      {"12:00.log", Cwd(), "12:00.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    const ResolvedFileMask resolved = TZLBArchive::ResolveFileMask(c.mask);
    EXPECT_EQ(resolved.directory, c.directory);
    EXPECT_EQ(resolved.pattern, c.pattern);
  }
}

TEST_F(ResolveFileMaskTest, RootCurrentDirectoryGivesNoDoubledBackslash) {
  fs::current_path("/");
  EXPECT_EQ(TZLBArchive::ResolveFileMask("sub\\*.txt").directory, "\\sub\\");
  EXPECT_EQ(TZLBArchive::ResolveFileMask("*.txt").directory, "\\");
}

// ---- The selection of entries ----------------------------------------------------------------

class SelectEntriesTest : public test::ScratchDirTest {};

TEST_F(SelectEntriesTest, TakesTheEntriesThatMatchNeverTheMarkerAndNoneThatAreLeftOut) {
  // {Path, Name} in registry order.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"\\d\\", "a.txt"},            // 0
      {"\\d\\", "B.TXT"},            // 1
      {"\\d\\", "qvx32pwd"},         // 2: the marker entry of the empty password
      {"\\d\\", "a.txt"},            // 3: a second entry under the key of 0
      {"\\e\\", "c.log"},            // 4
      {"\\p\\qvx32pwd\\", "x.txt"},  // 5: the marker in the path only: an ordinary entry
      {"", "QVX32PWDy"},             // 6: not the marker's letters: an ordinary entry
      {"", "qvx32pwdsecret"},        // 7: a marker entry without a path
  };
  test::Bytes registry;
  for (const auto& [path, name] : stored) {
    TRegistryEntry entry;
    entry.SetPath(path);
    entry.SetName(name);
    const auto record = entry.bytes();
    registry.insert(registry.end(), record.begin(), record.end());
  }
  WriteNative("t.qvx",
              test::BuildArchive({}, registry, static_cast<std::int32_t>(stored.size()), 0, 0));
  InMemoryMessagesWindow window;
  SearchArchive archive(window);
  ASSERT_TRUE(archive.OpenArchive(WinPath("t.qvx")));

  struct Case {
    std::string mask;
    bool emptyMaskTakesAll;
    std::string without;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {"", true, "", {0, 1, 3, 4, 5, 6}},
      {"", false, "", {}},
      {"   ", true, "", {}},
      {"*", false, "   ", {0, 1, 3, 4, 5, 6}},
      {"*.txt", false, "", {0, 1, 3, 5}},
      {"\\D\\A.TXT", false, "", {0, 3}},
      {"*", true, "*.log", {0, 1, 3, 5, 6}},
      {"", true, "\\d\\*", {4, 5, 6}},
      {"qvx32pwd*", true, "", {6}},
      {"*secret", true, "", {}},
      {"*", false, "*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask '" + c.mask + "' without '" + c.without + "'");
    EXPECT_EQ(archive.SelectEntries(c.mask, c.emptyMaskTakesAll, c.without), c.selected);
  }
}

// ---- FindFiles and ScanSubdirectories -------------------------------------------------------

// The lines of a search result; every line must end with CR LF and hold no other line break.
std::vector<std::string> ResultLines(const std::string& result) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = result.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(result.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
  }
  EXPECT_EQ(start, result.size()) << "text after the last CR LF: " << result.substr(start);
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A small tree:
//   a.txt  b.dat  .h.txt (hidden)  ro.txt (read-only)  .rh.txt (hidden and read-only)
//   sub/c.txt  sub/.s.txt (hidden)  sub/deep/d.txt
//   sub2/e.txt
//   .hid/f.txt  .hid/inner/g.txt   (a hidden directory)
class FileSearchTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    for (const char* name :
         {"a.txt", "b.dat", ".h.txt", "ro.txt", ".rh.txt", "sub/c.txt", "sub/.s.txt",
          "sub/deep/d.txt", "sub2/e.txt", ".hid/f.txt", ".hid/inner/g.txt"}) {
      WriteNative(name, std::string(name));
    }
    for (const char* name : {"ro.txt", ".rh.txt"}) {
      ASSERT_EQ(chmod(NativePath(name).c_str(), 0444), 0);
    }
    dir_ = WinPath();
    dir_.pop_back();
  }

  // Full Windows paths of names in the tree.
  std::vector<std::string> Paths(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(WinPath(name));
    return Sorted(paths);
  }

  InMemoryMessagesWindow window_;
  SearchArchive archive_{window_};
  std::string dir_;  // the tree's root in Windows form, no trailing backslash
};

class FindFilesTest : public FileSearchTest {};
class ScanSubdirectoriesTest : public FileSearchTest {};

TEST_F(FindFilesTest, ReturnsFullPathsEachEndedByCrLf) {
  const std::string result = archive_.FindFiles(dir_, "*.txt", 0);
  EXPECT_EQ(Sorted(ResultLines(result)), Paths({".h.txt", ".rh.txt", "a.txt", "ro.txt"}));
}

TEST_F(FindFilesTest, WithStarDotStarReturnsDotEntriesAndDirectories) {
  EXPECT_EQ(
      Sorted(ResultLines(archive_.FindFiles(dir_, "*.*", 0))),
      Paths({".", "..", ".h.txt", ".hid", ".rh.txt", "a.txt", "b.dat", "ro.txt", "sub", "sub2"}));
}

TEST_F(FindFilesTest, SkipsEntriesCarryingEveryExcludedAttribute) {
  const struct {
    std::uint32_t excluded;
    std::vector<std::string> found;
  } cases[] = {
      {kExcludeHidden, {".", "..", "a.txt", "b.dat", "ro.txt", "sub", "sub2"}},
      {kExcludeReadOnly, {".", "..", ".h.txt", ".hid", "a.txt", "b.dat", "sub", "sub2"}},
      // All of the set, not any one of it.
      {kExcludeReadOnly | kExcludeHidden,
       {".", "..", ".h.txt", ".hid", "a.txt", "b.dat", "ro.txt", "sub", "sub2"}},
      // Nothing is a system file here, so nothing carries both.
      {kExcludeHidden | kExcludeSystem,
       {".", "..", ".h.txt", ".hid", ".rh.txt", "a.txt", "b.dat", "ro.txt", "sub", "sub2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.excluded);
    EXPECT_EQ(Sorted(ResultLines(archive_.FindFiles(dir_, "*.*", c.excluded))), Paths(c.found));
  }
}

TEST_F(FindFilesTest, LeavesOutFullPathsMatchingWithoutFiles) {
  const struct {
    std::string withoutFiles;
    std::vector<std::string> found;
  } cases[] = {
      // The mask is tested against the full path, so a bare name excludes nothing.
      {"a.txt", {".h.txt", ".rh.txt", "a.txt", "ro.txt"}},
      {"*\\a.txt", {".h.txt", ".rh.txt", "ro.txt"}},
      {"*\\.*", {"a.txt", "ro.txt"}},
      {"   ", {".h.txt", ".rh.txt", "a.txt", "ro.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withoutFiles);
    archive_.WithoutFiles = c.withoutFiles;
    EXPECT_EQ(Sorted(ResultLines(archive_.FindFiles(dir_, "*.txt", 0))), Paths(c.found));
  }
}

TEST_F(FindFilesTest, TakesBlanksAndATrailingBackslash) {
  EXPECT_EQ(Sorted(ResultLines(archive_.FindFiles("  " + dir_ + "\\  ", "a.*", 0))),
            Paths({"a.txt"}));
  EXPECT_EQ(archive_.FindFiles("   ", "*.*", 0), "");
  EXPECT_EQ(archive_.FindFiles(dir_ + "\\missing", "*.*", 0), "");
}

TEST_F(FindFilesTest, ReportsEntriesItCannotReturn) {
  ASSERT_EQ(mkfifo(NativePath("pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(NativePath("nowhere"), NativePath("dangling.txt"));
  std::vector<std::string> events;
  archive_.OnErrorLogged = [&events](const std::string& text) { events.push_back(text); };

  EXPECT_EQ(Sorted(ResultLines(archive_.FindFiles(dir_, "*.txt", 0))),
            Paths({".h.txt", ".rh.txt", "a.txt", "ro.txt"}));
  ASSERT_EQ(events.size(), 2u);
  for (const std::string& name : {WinPath("pipe.txt"), WinPath("dangling.txt")}) {
    const std::string prefix = "Skipped " + name + ": ";
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [&](const std::string& e) { return e.starts_with(prefix); }),
              1)
        << name;
    EXPECT_EQ(std::count_if(window_.lines().begin(), window_.lines().end(),
                            [&](const std::string& l) { return l.starts_with(prefix); }),
              1)
        << name;
  }

  // What WithoutFiles leaves out is not worth a message.
  events.clear();
  archive_.WithoutFiles = "*\\pipe.txt";
  archive_.FindFiles(dir_, "*.txt", 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].starts_with("Skipped " + WinPath("dangling.txt") + ": ")) << events[0];
}

TEST_F(ScanSubdirectoriesTest, DescendsToTheLevelAsked) {
  const struct {
    int level;
    std::uint32_t excluded;
    std::vector<std::string> found;
  } cases[] = {
      {-1, 0, {"sub/.s.txt", "sub/c.txt", "sub/deep/d.txt", "sub2/e.txt"}},
      {0, 0, {}},
      {1, 0, {"sub/.s.txt", "sub/c.txt", "sub2/e.txt"}},
      {2, 0, {"sub/.s.txt", "sub/c.txt", "sub/deep/d.txt", "sub2/e.txt"}},
      {-1, kExcludeHidden, {"sub/c.txt", "sub/deep/d.txt", "sub2/e.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " excluded " << c.excluded);
    archive_.SubDirLowLevel = c.level;
    archive_.workText() = "earlier\r\n";
    archive_.ScanSubdirectories(WinPath(), "*.txt", c.excluded);
    std::vector<std::string> lines = ResultLines(archive_.workText());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "earlier");
    lines.erase(lines.begin());
    EXPECT_EQ(Sorted(lines), Paths(c.found));
  }
}

TEST_F(ScanSubdirectoriesTest, GoesDepthFirst) {
  archive_.ScanSubdirectories(dir_, "*.txt", kExcludeHidden);
  const std::vector<std::string> lines = ResultLines(archive_.workText());
  ASSERT_EQ(lines.size(), 3u);
  // Whichever of sub and sub2 comes first, sub's own file is followed at once by its subtree.
  const auto own = std::find(lines.begin(), lines.end(), WinPath("sub\\c.txt"));
  ASSERT_NE(own, lines.end());
  ASSERT_NE(own + 1, lines.end());
  EXPECT_EQ(*(own + 1), WinPath("sub\\deep\\d.txt"));
}

}  // namespace
}  // namespace qvx
