/*
 * These tests check the conversion between Windows-style paths and native ones in both directions.
 * A drive letter maps to the single root. A colon with no drive before it stays part of the name,
 * and names quoted with QuoteNativeName are shown as they are on disk. They also check the current
 * and temporary directory queries, which report Windows form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/NativePath.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

TEST(PathTest, ConvertsToNativePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\data\\x.txt", "/data/x.txt"},
      {"d:\\", "/"},
      {"C:", "/"},
      {"C:foo\\bar", "/foo/bar"},  // a drive-relative path starts at the one root
      {"\\home\\u", "/home/u"},
      {"rel\\x", "rel/x"},
      {"12:00.log", "12:00.log"},
      {"\\logs\\12:00.log", "/logs/12:00.log"},
      {"\\a\\\\b", "/a//b"},
      {"", ""},
  };
  for (const auto& [windows, native] : cases) {
    EXPECT_EQ(ToNativePath(windows), native) << windows;
  }
}

TEST(PathTest, ConvertsFromNativePaths) {
  EXPECT_EQ(FromNativePath("/home/u"), "\\home\\u");
  EXPECT_EQ(FromNativePath("/"), "\\");
  EXPECT_EQ(FromNativePath("rel/x:y"), "rel\\x:y");

  // HasWindowsForm is false for a native name holding a backslash, which has no Windows form.
  EXPECT_TRUE(HasWindowsForm("12:00.log"));
  EXPECT_FALSE(HasWindowsForm("back\\slash"));
}

TEST(PathTest, DisplayShowsSeparatorsAsSlashesAndQuotedNamesAsOnDisk) {
  const struct {
    std::string windows;
    std::string shown;
  } cases[] = {
      {"\\home\\u\\a.txt", "/home/u/a.txt"},
      {"Skipped \\src\\" + QuoteNativeName("back\\slash.txt") + ": why",
       "Skipped /src/back\\slash.txt: why"},
      {"\\src\\" + QuoteNativeName("\\\\two\\"), "/src/\\\\two\\"},
      {"no separator", "no separator"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToDisplayText(c.windows), c.shown) << c.windows;
}

class PathCurrentDirectoryTest : public test::ScratchDirTest {};

TEST_F(PathCurrentDirectoryTest, ReportsWindowsFormWithoutDriveOrTrailingBackslash) {
  MakeDirNative("sub dir");
  // canonical resolves any link in the scratch path, so the comparison uses the path the process
  // actually sees as current.
  const std::string real = std::filesystem::canonical(NativePath("sub dir")).string();
  {
    test::CurrentDirectoryScope scope(real);
    EXPECT_EQ(CurrentDirectory(), FromNativePath(real));
    EXPECT_NE(CurrentDirectory().back(), '\\');
  }
  test::CurrentDirectoryScope scope("/");
  EXPECT_EQ(CurrentDirectory(), "\\");
}

TEST(PathTest, TempDirectoryFollowsTmpdirWithTrailingBackslash) {
  {
    test::EnvironmentScope tmpdir("TMPDIR", "/var/spool/x");
    EXPECT_EQ(TempDirectory(), "\\var\\spool\\x\\");
  }
  {
    test::EnvironmentScope tmpdir("TMPDIR", "/scratch/");
    EXPECT_EQ(TempDirectory(), "\\scratch\\");
  }
  // An unset or empty TMPDIR falls back to \tmp\, and a trailing slash in TMPDIR does not double
  // the backslash.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    test::EnvironmentScope tmpdir("TMPDIR", unset);
    EXPECT_EQ(TempDirectory(), "\\tmp\\");
  }
}

}  // namespace
}  // namespace qvx::platform
