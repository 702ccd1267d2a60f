// A real full disk: a small tmpfs mounted for each case (root only; skipped otherwise). Adding,
// extracting and splitting more than fits leave the old files as they were, remove their temporary
// files, end with status 2 and say that the disk is full.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CommandMode.h"
#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::FileTree;

constexpr const char* kDiskSize = "size=2m";

// A tmpfs mounted on a directory for its lifetime, unmounted however the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& directory) : directory_(directory) {
    fs::create_directories(directory);
    mounted_ = mount("tmpfs", directory.c_str(), "tmpfs", 0, kDiskSize) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

struct Case {
  const char* what;
  FileTree onDisk;                 // files on the small disk before the command
  FileTree besideIt;               // files in the scratch directory, outside the small disk
  std::vector<std::string> words;  // run on the small disk; "@" stands for the scratch directory
};

class DiskFullTest : public test::ScratchDirTest {};

TEST_F(DiskFullTest, WhatDoesNotFitLeavesTheOldFilesAndSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  const Bytes tooBig = test::MakeBytes(3 * 1024 * 1024, 1);
  const Bytes small = test::MakeBytes(100000, 2);
  const Case cases[] = {
      {"adding", {{"arc.qvx", {}}}, {{"big.bin", tooBig}}, {"a", "arc", "@/big.bin"}},
      {"extracting over an existing file",
       {{"big.bin", small}},
       {{"big.bin", tooBig}},
       {"e", "@/arc", "."}},
      {"splitting", {{"half.bin", test::MakeBytes(1200 * 1024, 3)}}, {}, {"s", "half.bin"}},
  };
  // The archives the cases start from, written by the product itself.
  WriteNative("small.bin", small);
  ASSERT_EQ(test::RunProgram({"a", "arc", "small.bin"}, NativePath()).status, kExitSuccess);
  const Bytes archiveOfSmall = ReadNative("arc.qvx");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string disk = NativePath("disk");
    FileTree onDisk = c.onDisk;
    if (onDisk.contains("arc.qvx")) onDisk["arc.qvx"] = archiveOfSmall;
    fs::remove(NativePath("big.bin"));
    for (const auto& [name, content] : c.besideIt) WriteNative(name, content);
    if (c.words.front() == "e") {
      fs::remove(NativePath("arc.qvx"));
      ASSERT_EQ(test::RunProgram({"a", "arc", "big.bin"}, NativePath()).status, kExitSuccess);
    }

    SmallDisk smallDisk(disk);
    ASSERT_TRUE(smallDisk.mounted()) << "cannot mount a tmpfs: " << std::strerror(errno);
    for (const auto& [name, content] : onDisk) test::WriteFileIn(disk, name, content);

    std::vector<std::string> words = c.words;
    for (std::string& word : words) {
      if (word.starts_with("@")) word = NativePath() + word.substr(1);
    }
    const test::ProgramResult result = test::RunProgram(words, disk);
    EXPECT_EQ(result.status, kExitFailed) << result.out << result.err;
    EXPECT_NE(result.err.find(std::strerror(ENOSPC)), std::string::npos) << result.err;
    EXPECT_EQ(test::ReadTree(disk), onDisk) << "the old files changed, or others were left";
  }
  test::WriteFigures("disk-full.tsv",
                     {{"cases on a full tmpfs", static_cast<std::int64_t>(std::size(cases))}});
}

}  // namespace
}  // namespace qvx
