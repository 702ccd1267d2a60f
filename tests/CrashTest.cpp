// The real executable killed with SIGKILL at seeded random moments while it adds, updates, deletes
// and renames in an archive of about 50 MB. After every kill the archive opens with the old entry
// set or the new one, and the next run works on it as if the killed run had never left anything
// behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandMode.h"
#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

constexpr std::size_t kBigFile = 25 * 1024 * 1024;  // two of them make the archive
constexpr int kRoundsPerOperation = 6;
constexpr std::uint32_t kSeed = 20261213;

// An archive's entries as readable lines (key, size, CRC-32), or nothing when it is not a whole,
// valid archive.
std::optional<std::vector<std::string>> EntrySet(const std::string& path) {
  const test::ArchiveOnDisk archive(test::ReadWhole(path));
  if (!archive.checksumGood) return std::nullopt;
  std::vector<std::string> lines;
  for (const TRegistryEntry& entry : archive.entries) {
    lines.push_back(entry.Key() + " " + std::to_string(entry.Size()) + " " +
                    std::to_string(entry.Crc()));
  }
  return lines;
}

std::vector<std::string> TemporaryFiles(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("QVX")) names.push_back(name);
  }
  return names;
}

class CrashTest : public test::ScratchDirTest {};

TEST_F(CrashTest, KilledChangeLeavesTheOldOrTheNewArchive) {
  const std::string root = NativePath();
  WriteNative("src/big1.bin", test::MakeBytes(kBigFile, 1));
  WriteNative("src/big2.bin", test::MakeBytes(kBigFile, 2));
  WriteNative("src/small.txt", test::MakeBytes(100000, 3, true));
  ASSERT_EQ(test::RunProgram({"a", "-f", "arc", "src/big*.bin"}, root).status, kExitSuccess);
  const Bytes original = ReadNative("arc.qvx");
  const std::vector<std::string> before = *EntrySet(NativePath("arc.qvx"));

  const Bytes changed = test::MakeBytes(kBigFile, 4);
  struct Operation {
    const char* name;
    std::vector<std::string> words;
    std::function<void()> prepare;  // run before every attempt, the archive put back first
  };
  const Operation operations[] = {
      {"add", {"a", "-f", "arc", "src/small.txt"}, [] {}},
      {"update",
       {"u", "-f", "arc", "*big2.bin"},
       [this, &changed] { WriteNative("src/big2.bin", changed); }},
      {"delete", {"d", "arc", "*big1.bin"}, [] {}},
      {"rename", {"r", "arc", root + "/src/big1.bin", root + "/src/renamed.bin"}, [] {}},
  };

  std::mt19937 random(kSeed);
  test::Figures figures{{"seed", kSeed},
                        {"archive bytes", static_cast<std::int64_t>(original.size())}};
  std::int64_t rounds = 0, keptOld = 0, tookNew = 0, temporariesLeft = 0;
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    const auto restore = [&] {
      for (const std::string& name : TemporaryFiles(root)) fs::remove(NativePath(name));
      WriteNative("arc.qvx", original);
      operation.prepare();
    };

    // A clean run gives the new entry set and how long a run takes.
    restore();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(test::RunProgram(operation.words, root).status, kExitSuccess);
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    const std::vector<std::string> after = *EntrySet(NativePath("arc.qvx"));
    ASSERT_NE(after, before);

    // Moments up to half as long again as a clean run, so that some runs end before the kill.
    std::uniform_int_distribution<std::int64_t> moment(0, duration.count() * 3 / 2);
    for (int round = 0; round < kRoundsPerOperation; ++round) {
      restore();
      const std::int64_t delay = moment(random);
      SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
      {
        test::ChildProcess child(test::Executable(), operation.words, root);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        child.Kill(SIGKILL);
        child.Wait(std::chrono::hours(1));
      }
      ++rounds;
      const std::optional<std::vector<std::string>> now = EntrySet(NativePath("arc.qvx"));
      ASSERT_TRUE(now.has_value()) << "the archive is not whole";
      EXPECT_TRUE(*now == before || *now == after) << "neither the old nor the new entry set";
      if (*now == before) ++keptOld;
      if (*now == after) ++tookNew;
      const std::vector<std::string> left = TemporaryFiles(root);
      temporariesLeft += static_cast<std::int64_t>(left.size());

      // The next runs are not misled by what the killed one left: the archive lists, and the
      // operation, run again, ends with the new entry set.
      const test::ProgramResult listing = test::RunProgram({"l", "arc"}, root);
      EXPECT_EQ(listing.status, kExitSuccess) << listing.err;
      const test::ProgramResult again = test::RunProgram(operation.words, root);
      // Once done, deleting or renaming again finds nothing to change.
      if (*now == before) {
        EXPECT_EQ(again.status, kExitSuccess) << again.err;
      }
      EXPECT_EQ(EntrySet(NativePath("arc.qvx")), after);
      for (const std::string& name : TemporaryFiles(root)) {
        EXPECT_TRUE(std::find(left.begin(), left.end(), name) != left.end())
            << "the next run left " << name;
      }
    }
  }
  figures.insert(figures.end(), {{"kill rounds", rounds},
                                 {"old entry set kept", keptOld},
                                 {"new entry set in place", tookNew},
                                 {"temporary files left by killed runs", temporariesLeft}});
  test::WriteFigures("crash.tsv", figures);
}

}  // namespace
}  // namespace qvx
