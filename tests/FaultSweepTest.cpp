// Every operation of command mode under failing system calls. For each operation, each kind of
// call and two error numbers (an I/O error and a full disk), the nth call of that kind fails, for
// every n up to the number of such calls the operation makes. Afterwards every file in the working
// directory is the old one or the complete new one (an archive, a split file and its pieces as a
// whole; extracted files one by one), nothing else is left behind, the exit status is non-zero
// exactly when the operation did not complete, and the message names the cause.

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandMode.h"
#include "platform/SystemCallFaults.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using platform::SystemCall;
using test::Bytes;
using test::FileTree;

constexpr std::int64_t kSomeTime = 1700000000;  // an even second, so stored dates keep it exactly

struct Operation {
  const char* name;
  // Builds the scene in the working directory; `root` is its native path.
  std::function<void(const std::string& root)> prepare;
  // The command's words; `root` is the working directory's native path.
  std::function<std::vector<std::string>(const std::string& root)> words;
  // The files it changes must change together: the archive, or a file and its pieces. Extraction
  // writes file after file, each of them old or new on its own.
  bool wholeOrNothing;
};

// Shown by the test framework in place of the bytes of the table row.
void PrintTo(const Operation& operation, std::ostream* out) {
  *out << operation.name;
}

int RunQuietly(const std::vector<std::string>& words) {
  return test::CaptureOutput([&words] { return RunCommandMode(words); }).status;
}

// Text files in src/ and src/sub/, and the archive arc.qvx holding all but c.txt, which is left
// for adding.
void ArchiveScene(const std::string& root) {
  test::RestoreTree(root,
                    {{"src/a.txt", test::MakeBytes(3000, 1, true)},
                     {"src/b.txt", test::MakeBytes(2000, 2)},
                     {"src/c.txt", test::MakeBytes(1500, 3, true)},
                     {"src/sub/d.txt", test::MakeBytes(700, 6)}},
                    kSomeTime);
  ASSERT_EQ(RunQuietly({"a", "arc", "src/a.txt"}), kExitSuccess);
  ASSERT_EQ(RunQuietly({"a", "arc", "src/b.txt"}), kExitSuccess);
  ASSERT_EQ(RunQuietly({"a", "arc", "src/sub/d.txt"}), kExitSuccess);
}

const Operation kOperations[] = {
    {"add", ArchiveScene,
     [](const std::string&) {
       return std::vector<std::string>{"a", "arc", "src/c.txt"};
     },
     true},
    {"add to a new archive", ArchiveScene,
     [](const std::string&) {
       return std::vector<std::string>{"a", "fresh", "src/*.txt"};
     },
     true},
    {"update",
     [](const std::string& root) {
       ArchiveScene(root);
       test::WriteFileIn(root, "src/a.txt", test::MakeBytes(4000, 4, true));
     },
     [](const std::string&) {
       return std::vector<std::string>{"u", "arc", "*a.txt"};
     },
     true},
    {"delete", ArchiveScene,
     [](const std::string&) {
       return std::vector<std::string>{"d", "arc", "*b.txt"};
     },
     true},
    {"rename", ArchiveScene,
     [](const std::string& root) {
       return std::vector<std::string>{"r", "arc", root + "/src/a.txt", root + "/src/z.txt"};
     },
     true},
    {"extract without paths over an existing file",
     [](const std::string& root) {
       ArchiveScene(root);
       test::WriteFileIn(root, "out/a.txt", Bytes(5000, 'x'));
     },
     [](const std::string&) {
       return std::vector<std::string>{"e", "arc", "out"};
     },
     false},
    {"extract with paths over an existing file",
     [](const std::string& root) {
       ArchiveScene(root);
       test::WriteFileIn(root, "out" + root + "/src/b.txt", Bytes(5000, 'x'));
     },
     [](const std::string&) {
       return std::vector<std::string>{"x", "arc", "out"};
     },
     false},
    {"split",
     [](const std::string& root) {
       test::RestoreTree(root, {{"big.dat", test::MakeBytes(4500, 5)}}, kSomeTime);
     },
     [](const std::string&) {
       return std::vector<std::string>{"s", "-@1000", "big.dat"};
     },
     true},
    {"merge",
     [](const std::string& root) {
       test::RestoreTree(root, {{"big.dat", test::MakeBytes(4500, 5)}}, kSomeTime);
       ASSERT_EQ(RunQuietly({"s", "-@1000", "big.dat"}), kExitSuccess);
     },
     [](const std::string&) {
       return std::vector<std::string>{"m", "big.dat"};
     },
     true},
};

const SystemCall kCalls[] = {SystemCall::Open,  SystemCall::Read,   SystemCall::Write,
                             SystemCall::Fsync, SystemCall::Rename, SystemCall::Unlink,
                             SystemCall::Mkdir, SystemCall::Lock};
const int kErrors[] = {EIO, ENOSPC};

// Two archives with the same entries holding the same contents. The marker entry of a new archive
// carries the time it was written, so two complete runs need not write the same bytes.
bool SameArchiveContents(const Bytes& a, const Bytes& b) {
  const test::ArchiveOnDisk first(a);
  const test::ArchiveOnDisk second(b);
  if (!first.checksumGood || !second.checksumGood || first.Keys() != second.Keys()) return false;
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    if (first.ContentOf(first.entries[i]) != second.ContentOf(second.entries[i])) return false;
  }
  return true;
}

// A valid archive each of whose entries stands, with the same contents, in the other archive: what
// adding leaves when it reported a file it could not read and added the others.
bool PartOfArchive(const Bytes& part, const Bytes& whole) {
  const test::ArchiveOnDisk first(part);
  const test::ArchiveOnDisk second(whole);
  if (!first.checksumGood || !second.checksumGood) return false;
  for (const TRegistryEntry& entry : first.entries) {
    const TRegistryEntry* same = second.Find(entry.Key());
    if (same == nullptr || second.ContentOf(*same) != first.ContentOf(entry)) return false;
  }
  return true;
}

bool IsArchiveName(const std::string& name) {
  return name.ends_with(".qvx");
}

std::string Describe(const FileTree& tree) {
  std::string text;
  for (const auto& [name, content] : tree) {
    text += " " + name + " (" + std::to_string(content.size()) + ")";
  }
  return text;
}

class FaultSweepTest : public test::ScratchDirTest,
                       public ::testing::WithParamInterface<Operation> {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    here_.emplace(NativePath());
  }
  void TearDown() override {
    here_.reset();
    ScratchDirTest::TearDown();
  }

  // The files on disk after a run are the old ones or the complete new ones: as a whole, or, for
  // extraction, file by file. When errors were reported (status 1), adding may have left out the
  // files it reported. After a reported failure an old file may be left over under a name the
  // operation gave it (a piece that could not be removed after a merge): nothing is lost.
  void ExpectOldOrNew(const FileTree& old, const FileTree& complete, int status) const {
    const FileTree now = test::ReadTree(NativePath());
    const auto isNew = [&](const std::string& name, const Bytes& content) {
      const auto after = complete.find(name);
      if (after == complete.end()) return false;
      if (after->second == content) return true;
      if (!IsArchiveName(name)) return false;
      return SameArchiveContents(content, after->second) ||
             (status == kExitErrors && PartOfArchive(content, after->second));
    };
    const auto isOld = [&](const std::string& name, const Bytes& content) {
      const auto before = old.find(name);
      return before != old.end() && before->second == content;
    };
    const auto isLeftOver = [&](const std::string& name, const Bytes& content) {
      if (status == kExitSuccess || complete.contains(name)) return false;
      for (const auto& [oldName, oldContent] : old) {
        if (oldContent == content) return true;
      }
      return false;
    };
    bool allOld = now.size() == old.size();
    bool allNew = true;
    for (const auto& [name, content] : now) {
      const bool fileOld = isOld(name, content);
      const bool fileNew = isNew(name, content);
      const bool leftOver = isLeftOver(name, content);
      EXPECT_TRUE(fileOld || fileNew || leftOver)
          << name << " is neither old nor new (" << content.size() << " bytes)";
      allOld = allOld && fileOld;
      allNew = allNew && (fileNew || leftOver);
    }
    for (const auto& [name, content] : complete) {
      allNew = allNew && now.contains(name);
    }
    for (const auto& [name, content] : old) {
      EXPECT_TRUE(now.contains(name) || !complete.contains(name)) << name << " is gone";
    }
    if (GetParam().wholeOrNothing) {
      EXPECT_TRUE(allOld || allNew) << "neither old nor new as a whole:" << Describe(now)
                                    << "\nold:" << Describe(old) << "\nnew:" << Describe(complete);
    }
  }

  // The run left every file as the clean run did.
  bool Completed(const FileTree& complete) const {
    const FileTree now = test::ReadTree(NativePath());
    if (now.size() != complete.size()) return false;
    for (const auto& [name, content] : now) {
      const auto after = complete.find(name);
      if (after == complete.end()) return false;
      if (after->second != content &&
          !(IsArchiveName(name) && SameArchiveContents(content, after->second))) {
        return false;
      }
    }
    return true;
  }

 private:
  std::optional<test::CurrentDirectoryScope> here_;
};

TEST_P(FaultSweepTest, EveryFailingCallLeavesOldOrNewAndSaysWhy) {
  const Operation& operation = GetParam();
  const std::string root = NativePath();
  const std::vector<std::string> words = operation.words(root);

  operation.prepare(root);
  const FileTree old = test::ReadTree(root);
  std::vector<unsigned> totals;
  {
    platform::SystemCallFaultScope counting;
    test::RestoreTree(root, old, kSomeTime);
    platform::ClearSystemCallFaults();
    ASSERT_EQ(RunQuietly(words), kExitSuccess);
    for (const SystemCall call : kCalls) totals.push_back(platform::SystemCallCount(call));
  }
  const FileTree complete = test::ReadTree(root);
  ASSERT_NE(complete, old);

  test::Figures figures;
  std::int64_t injected = 0;
  for (std::size_t kind = 0; kind < std::size(kCalls); ++kind) {
    const SystemCall call = kCalls[kind];
    std::int64_t struckForKind = 0;
    for (const int error : kErrors) {
      test::CapturedOutput result;
      const unsigned struck = test::SweepNthCall(
          call, error, [&] { test::RestoreTree(root, old, kSomeTime); },
          [&] { result = test::CaptureOutput([&words] { return RunCommandMode(words); }); },
          [&](unsigned, bool faultStruck) {
            ExpectOldOrNew(old, complete, result.status);
            const bool completed = Completed(complete);
            if (!faultStruck) {
              EXPECT_EQ(result.status, kExitSuccess) << result.err;
              return;
            }
            if (result.status == kExitSuccess) {
              EXPECT_TRUE(completed) << "reported success, but did not complete";
              return;
            }
            EXPECT_NE(result.err.find(std::strerror(error)), std::string::npos)
                << "the message does not name the cause: " << result.err;
            // A complete result may come with errors reported (a directory whose reading failed
            // after its last file), or with a failure of the one step after the new file took
            // its place: flushing the directory, which leaves it unsure to survive a crash.
            const bool afterThePlacing = result.err.find(": sync ") != std::string::npos;
            EXPECT_TRUE(!completed || result.status == kExitErrors || afterThePlacing)
                << "completed, but reported failure: " << result.err;
          },
          2 * totals[kind] + 10);
      EXPECT_EQ(struck, totals[kind]) << "not every call of the operation failed once";
      struckForKind += struck;
    }
    figures.emplace_back(test::SystemCallName(call), struckForKind);
    injected += struckForKind;
  }
  figures.emplace_back("total", injected);
  std::string fileName = std::string("fault-sweep-") + operation.name + ".tsv";
  for (char& c : fileName) {
    if (c == ' ') c = '-';
  }
  test::WriteFigures(fileName, figures);
}

// "extract with paths" becomes "ExtractWithPaths".
std::string TestName(const ::testing::TestParamInfo<Operation>& param) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(param.param.name)) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(c)) : c;
    upper = false;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweepTest, ::testing::ValuesIn(kOperations),
                         TestName);

}  // namespace
}  // namespace qvx
