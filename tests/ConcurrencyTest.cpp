// Several processes change and list one archive at once: two add files, one deletes entries, one
// lists. No change is lost, no listing sees a half-written archive, and every run ends in time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandMode.h"
#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

constexpr int kRounds = 8;
// No single run may take longer than this: a run that waits for ever fails the test.
constexpr std::chrono::seconds kLimit(60);

class ConcurrencyTest : public test::ScratchDirTest {};

TEST_F(ConcurrencyTest, WritersAndReadersAtOnceLoseNothing) {
  const std::string root = NativePath();
  // Entries for the deleter to take away, present from the start.
  std::vector<std::string> initial;
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = "old" + std::to_string(round) + ".txt";
    WriteNative("src/" + name, "to be deleted " + std::to_string(round));
    initial.push_back(name);
  }
  WriteNative("src/keep.txt", "kept");
  ASSERT_EQ(test::RunProgram({"a", "arc", "src/*.txt"}, root).status, kExitSuccess);
  for (int writer = 0; writer < 2; ++writer) {
    for (int round = 0; round < kRounds; ++round) {
      WriteNative("new/w" + std::to_string(writer) + "r" + std::to_string(round) + ".txt",
                  test::MakeBytes(20000, static_cast<std::uint32_t>(writer * 100 + round), true));
    }
  }

  std::mutex lock;
  std::vector<std::string> failures;
  std::int64_t runs = 0;
  std::chrono::milliseconds longest{0};
  const auto run = [&](const std::vector<std::string>& words) {
    const auto start = std::chrono::steady_clock::now();
    const test::ProgramResult result = test::RunProgram(words, root, kLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::lock_guard<std::mutex> hold(lock);
    ++runs;
    longest = std::max(longest, took);
    if (result.status != kExitSuccess) {
      std::string line = words.front();
      for (std::size_t i = 1; i < words.size(); ++i) line += " " + words[i];
      failures.push_back(line + ": status " + std::to_string(result.status) + " " + result.err);
    }
    return result;
  };

  std::vector<std::thread> workers;
  for (int writer = 0; writer < 2; ++writer) {
    workers.emplace_back([&run, writer] {
      for (int round = 0; round < kRounds; ++round) {
        run({"a", "arc", "new/w" + std::to_string(writer) + "r" + std::to_string(round) + ".txt"});
      }
    });
  }
  workers.emplace_back([&run, &initial] {
    for (const std::string& name : initial) run({"d", "arc", "*" + name});
  });
  std::int64_t listings = 0;
  workers.emplace_back([&run, &listings] {
    for (int round = 0; round < 2 * kRounds; ++round, ++listings) run({"l", "arc"});
  });
  for (std::thread& worker : workers) worker.join();

  EXPECT_EQ(failures, std::vector<std::string>{});
  // Every entry added is there, every entry deleted is gone.
  const test::ArchiveOnDisk archive(ReadNative("arc.qvx"));
  ASSERT_TRUE(archive.checksumGood);
  std::multiset<std::string> names;
  for (const std::string& name : archive.Names()) names.insert(name);
  std::multiset<std::string> expected{"keep.txt", "qvx32pwd"};
  for (int writer = 0; writer < 2; ++writer) {
    for (int round = 0; round < kRounds; ++round) {
      expected.insert("w" + std::to_string(writer) + "r" + std::to_string(round) + ".txt");
    }
  }
  EXPECT_EQ(names, expected);
  for (const TRegistryEntry& entry : archive.entries) archive.ContentOf(entry);

  test::WriteFigures("concurrency.tsv", {{"processes at once", 4},
                                         {"runs", runs},
                                         {"listings", listings},
                                         {"longest run in ms", longest.count()}});
}

}  // namespace
}  // namespace qvx
