// The real executable interrupted with SIGINT or SIGTERM while it is in the middle of writing: it
// abandons the operation the way a Cancel button does, leaves no temporary file or piece behind and
// the archive and the file as they were, and ends with the status of a program that the signal
// ended.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandMode.h"
#include "tests/ChildProcess.h"
#include "tests/ScratchDirectory.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Names of the temporary files anywhere below the directory.
std::vector<std::string> TemporaryFilesBelow(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("QVX")) names.push_back(entry.path().string());
  }
  return names;
}

class InterruptTest : public test::ScratchDirTest {};

TEST_F(InterruptTest, AnInterruptedOperationLeavesNothingHalfDone) {
  const std::string root = NativePath();
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) {
    WriteNative("src/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".txt",
                test::MakeBytes(20000, static_cast<std::uint32_t>(i), true));
  }
  ASSERT_EQ(test::RunProgram({"a", "-f", "arc", "src/*.*"}, root).status, kExitSuccess);
  const Bytes original = ReadNative("arc.qvx");
  const Bytes large = test::MakeBytes(40u << 20, 7);
  WriteNative("large.bin", large);

  struct Case {
    const char* what;
    std::vector<std::string> words;
    int signal;
    // Whether the operation has begun to write: the moment to interrupt it.
    std::function<bool()> writing;
  };
  const Case cases[] = {
      {"extracting, SIGINT",
       {"x", "arc", "out"},
       SIGINT,
       [this] { return fs::exists(NativePath("out")); }},
      {"adding, SIGTERM",
       {"a", "-f", "arc", "src/*.*"},
       SIGTERM,
       [&root] {
         for (const auto& entry : fs::directory_iterator(root)) {
           if (entry.path().filename().string().starts_with("QVX")) return true;
         }
         return false;
       }},
      {"splitting, SIGINT",
       {"s", "-@100000", "large.bin"},
       SIGINT,
       [this] { return fs::exists(NativePath("large.bin2")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(NativePath("out"));
    const bool adding = std::string(c.what).starts_with("adding");
    if (adding) {
      fs::remove(NativePath("arc.qvx"));
    } else {
      WriteNative("arc.qvx", original);
    }
    test::ChildProcess child(test::Executable(), c.words, root);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!c.writing() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child.Kill(c.signal);
    const std::optional<test::ProgramResult> result = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(result.has_value());
    // A run that ended before the signal came proves nothing: the workload is large enough that
    // it does not.
    EXPECT_EQ(result->status, 128 + c.signal) << result->err;
    EXPECT_NE(result->err.find("Operation cancelled"), std::string::npos) << result->err;
    EXPECT_EQ(TemporaryFilesBelow(root), std::vector<std::string>{});
    if (adding) {
      EXPECT_FALSE(fs::exists(NativePath("arc.qvx")));
    } else {
      EXPECT_TRUE(ReadNative("arc.qvx") == original);
    }
    // A split that was abandoned leaves the file whole and no piece beside it.
    EXPECT_TRUE(ReadNative("large.bin") == large);
    EXPECT_FALSE(fs::exists(NativePath("large.bin1")));
    EXPECT_FALSE(fs::exists(NativePath("large.bin2")));
  }
}

}  // namespace
}  // namespace qvx
