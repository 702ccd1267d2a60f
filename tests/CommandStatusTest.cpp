// Every way a command can end, through command mode: the exit status says whether it ran cleanly
// (0), ran with errors (1), failed (2) or was refused (3). A failure that shows only as a message
// line must never end with 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandMode.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Runs the words as command-line arguments of this system, where '/' is written '\\' on Windows.
int RunNative(std::vector<std::string> words) {
  if constexpr (platform::kWindowsSystem) {
    for (std::string& word : words) std::replace(word.begin(), word.end(), '/', '\\');
  }
  return RunCommandMode(words);
}

class CommandStatusTest : public test::ScratchDirTest {
 protected:
  // In the scratch directory: src/a.txt, arc.qvx holding it, bad.qvx that is no archive, a file
  // split into three pieces whose middle one is gone, and a plain file that was never split.
  void SetUp() override {
    ScratchDirTest::SetUp();
    here_.emplace(NativePath());
    WriteNative("src/a.txt", "some text to archive");
    ASSERT_EQ(RunNative({"a", "arc", "src/a.txt"}), kExitSuccess);
    WriteNative("bad.qvx", "not an archive");
    WriteNative("x.dat", test::MakeBytes(2500, 1));
    ASSERT_EQ(RunNative({"s", "-@1000", "x.dat"}), kExitSuccess);
    fs::remove(NativePath("x.dat1"));
    WriteNative("plain.dat", "never split");
  }
  void TearDown() override {
    here_.reset();
    ScratchDirTest::TearDown();
  }

 private:
  std::optional<test::CurrentDirectoryScope> here_;
};

TEST_F(CommandStatusTest, EachOutcomeHasItsStatus) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int status;
  };
  const Case cases[] = {
      {"listing", {"l", "arc"}, kExitSuccess},
      {"adding a file", {"a", "arc", "src/a.txt"}, kExitSuccess},
      {"extracting", {"x", "arc", "out"}, kExitSuccess},
      // Ran, but reported errors.
      {"adding a name that matches no file", {"a", "arc", "src/missing.txt"}, kExitErrors},
      {"adding a mask that matches no file", {"a", "new", "src/nomatch*.c"}, kExitErrors},
      {"an error log that cannot be written",
       {"a", "-tnodir/log.txt", "arc", "src/missing.txt"},
       kExitErrors},
      {"extracting with a wrong password", {"x", "-pwrong", "arc", "out"}, kExitErrors},
      // Failed: nothing was done.
      {"splitting a missing file", {"s", "data"}, kExitFailed},
      {"merging a missing file", {"m", "data"}, kExitFailed},
      {"merging with a piece missing", {"m", "x.dat"}, kExitFailed},
      {"merging a file that was never split", {"m", "plain.dat"}, kExitFailed},
      {"splitting into pieces too small", {"s", "-@5", "plain.dat"}, kExitFailed},
      {"listing a missing archive", {"l", "missing"}, kExitFailed},
      {"deleting from a missing archive", {"d", "missing", "*"}, kExitFailed},
      {"updating a missing archive", {"u", "missing", "*"}, kExitFailed},
      {"renaming in a missing archive", {"r", "missing", "a", "b"}, kExitFailed},
      {"listing a file that is no archive", {"l", "bad"}, kExitFailed},
      {"adding to a file that is no archive", {"a", "bad", "src/a.txt"}, kExitFailed},
      {"extracting from no archive", {"x", "nomatch", "out"}, kExitFailed},
      {"a bad number", {"e", "-#x", "arc", "out"}, kExitFailed},
      // Refused.
      {"an unknown command", {"c", "arc"}, kExitRefused},
      {"no archive name", {"x", "", "out"}, kExitRefused},
      {"a directory that does not exist", {"a", "arc", "nodir/*.*"}, kExitRefused},
      {"a wrong password", {"l", "-pwrong", "arc"}, kExitRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunNative(c.words), c.status) << c.what;
  }
  // None of the failures touched the pieces or the file that is no archive.
  EXPECT_TRUE(fs::exists(NativePath("x.dat2")));
  const test::Bytes bad = ReadNative("bad.qvx");
  EXPECT_EQ(std::string(bad.begin(), bad.end()), "not an archive");
}

}  // namespace
}  // namespace qvx
