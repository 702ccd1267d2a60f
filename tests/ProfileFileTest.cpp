/*
 * Tests the profile-file reader and writer on files in a scratch directory. Sections and keys
 * match in any letter case, and blanks around keys and values are trimmed. Writing keeps the other
 * lines, new files and directories are created, and the user configuration directory is built from
 * the environment in Windows path form.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/ProfileFile.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

using test::Bytes;

class ProfileFileTest : public test::ScratchDirTest {
 protected:
  std::string Text(const std::string& name) const {
    const Bytes bytes = ReadNative(name);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ProfileFileTest, ReadsKeysOfTheirOwnSectionWithoutCaseOrBlanks) {
  // Line endings mix CRLF and LF, and the line without '=' is ignored. Empty= gives an empty
  // string, which differs from nullopt for a missing key.
  WriteNative("a.INI",
              "[One]\r\nKey=first\r\n[Two]\r\n  key =  second value  \r\nEmpty=\r\nno equals\n");
  const ProfileFile file(WinPath("a.INI"));
  EXPECT_EQ(file.Read("one", "KEY"), "first");
  EXPECT_EQ(file.Read("TWO", "Key"), "second value");
  EXPECT_EQ(file.Read("Two", "Empty"), "");
  EXPECT_EQ(file.Read("Two", "Missing"), std::nullopt);
  EXPECT_EQ(file.Read("Three", "Key"), std::nullopt);
  EXPECT_EQ(file.ReadString("Three", "Key", "fallback"), "fallback");
  // A file that does not exist reads as a missing key, not as an error.
  EXPECT_EQ(ProfileFile(WinPath("missing.INI")).Read("One", "Key"), std::nullopt);
}

TEST_F(ProfileFileTest, WritingAKeyKeepsTheRestOfTheFile) {
  WriteNative("a.INI", "; note\n[One]\nA=1\nB=2\n\n[Two]\nC=3\n");
  ProfileFile file(WinPath("a.INI"));
  ASSERT_TRUE(file.WriteString("one", "b", "changed"));  // replaced in place
  ASSERT_TRUE(file.WriteString("One", "New", "x"));      // after the section's last line
  ASSERT_TRUE(file.WriteString("Three", "D", "4"));      // a new section at the end
  const std::pair<const char*, const char*> keys[] = {
      {"One", "A"}, {"One", "B"}, {"One", "New"}, {"Two", "C"}, {"Three", "D"}};
  const char* const values[] = {"1", "changed", "x", "3", "4"};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(file.Read(keys[i].first, keys[i].second), values[i]) << keys[i].second;
  }
  EXPECT_TRUE(Text("a.INI").starts_with("; note")) << Text("a.INI");
  // On Windows the system's profile functions lay the file out; on POSIX every other line stays
  // exactly as it was.
  if constexpr (!kWindowsSystem) {
    // On POSIX, the replaced key takes the letter case it was written with ("b"). The new key goes
    // before the blank line that ends its section, and the new section is appended last.
    EXPECT_EQ(Text("a.INI"), "; note\n[One]\nA=1\nb=changed\nNew=x\n\n[Two]\nC=3\n[Three]\nD=4\n");
  }
}

TEST_F(ProfileFileTest, CreatesTheFileAndItsDirectory) {
  ProfileFile file(WinPath("deep/er/s.INI"));
  ASSERT_TRUE(file.WriteString("S", "K", "v"));
  EXPECT_EQ(Text("deep/er/s.INI"), kWindowsSystem ? "[S]\r\nK=v\r\n" : "[S]\nK=v\n");
  EXPECT_EQ(file.Read("S", "K"), "v");
}

TEST_F(ProfileFileTest, ReportsAFileThatCannotBeWritten) {
  WriteNative("blocker", "a file where the directory should be");
  ProfileFile file(WinPath("blocker/s.INI"));
  // A plain file sits where the directory must be created, so the write reports false instead of
  // throwing.
  EXPECT_FALSE(file.WriteString("S", "K", "v"));
}

TEST_F(ProfileFileTest, ConfigDirectoryFollowsTheEnvironment) {
  if constexpr (kWindowsSystem) {
    test::EnvironmentScope appData("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
    EXPECT_EQ(UserConfigDirectory(), "C:\\Users\\u\\AppData\\Roaming\\");
  } else {
    {
      test::EnvironmentScope config("XDG_CONFIG_HOME", "/somewhere/conf");
      // The native path comes back with backslashes and a trailing backslash.
      EXPECT_EQ(UserConfigDirectory(), "\\somewhere\\conf\\");
    }
    // An empty XDG_CONFIG_HOME counts as unset, so the directory falls back to .config under HOME.
    test::EnvironmentScope config("XDG_CONFIG_HOME", "");
    test::EnvironmentScope home("HOME", "/home/u");
    EXPECT_EQ(UserConfigDirectory(), "\\home\\u\\.config\\");
  }
}

}  // namespace
}  // namespace qvx::platform
