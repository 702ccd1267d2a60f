#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/SystemCallFaults.h"
#include "platform/SystemKind.h"
#include "platform/TempFile.h"
#include "platform/WindowsPath.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

using test::Bytes;

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr int kChunks = 5;

class AtomicReplaceTest : public test::ScratchDirTest {
 protected:
  // Replaces "archive" with the replacement, written in several chunks; the error of a failed run.
  std::optional<IoError> ReplaceArchive() const {
    try {
      AtomicFileWriter writer(WinPath("archive"));
      for (int chunk = 0; chunk < kChunks; ++chunk) {
        writer.file().Write(replacement_.data() + static_cast<std::size_t>(chunk) * kChunkSize,
                            kChunkSize);
      }
      writer.Commit();
      return std::nullopt;
    } catch (const IoError& error) {
      return error;
    }
  }

  const Bytes old_ = test::MakeBytes(10000, 7);
  const Bytes replacement_ = test::MakeBytes(kChunkSize * kChunks, 8);
};

TEST_F(AtomicReplaceTest, EveryFailedStepLeavesOldFileAndNoTemporary) {
  struct Case {
    SystemCall call;
    int errorCode;
    const char* name;
  };
  const Case cases[] = {
      {SystemCall::Write, ENOSPC, "write"},
      {SystemCall::Write, EIO, "write"},
      {SystemCall::Fsync, EIO, "fsync"},
      {SystemCall::Rename, EIO, "rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned runsKeepingOldFile = 0;
    std::optional<IoError> error;
    test::SweepNthCall(
        c.call, c.errorCode, [this] { WriteNative("archive", old_); },
        [&] { error = ReplaceArchive(); },
        [&](unsigned, bool struck) {
          EXPECT_EQ(ListNative(), std::vector<std::string>{"archive"}) << "temporary file left";
          EXPECT_EQ(error.has_value(), struck);
          if (!error) {
            EXPECT_EQ(ReadNative("archive"), replacement_);
            return;
          }
          EXPECT_EQ(error->errorCode(), InjectedErrorCode(c.errorCode));
          // Flushing the directory is the one step after the rename: then the new content is
          // already complete in place. Every earlier failure leaves the old file as it was.
          const bool directoryFlush = error->path() == DirectoryPart(WinPath("archive"));
          EXPECT_EQ(ReadNative("archive"), directoryFlush ? replacement_ : old_) << error->what();
          if (!directoryFlush) ++runsKeepingOldFile;
        });
    // Each kind of call happens before the rename at least once (the new file is flushed
    // before it takes the target's name).
    EXPECT_GT(runsKeepingOldFile, 0u) << "no " << c.name << " before the rename";
  }
}

TEST_F(AtomicReplaceTest, DiskThatStaysFullLeavesOldFile) {
  WriteNative("archive", old_);
  SystemCallFaultScope faults;
  ArmPersistentSystemCallFault(SystemCall::Write, 3, ENOSPC);
  const std::optional<IoError> error = ReplaceArchive();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->errorCode(), InjectedErrorCode(ENOSPC));
  EXPECT_EQ(ReadNative("archive"), old_);
  EXPECT_EQ(ListNative(), std::vector<std::string>{"archive"});
}

TEST_F(AtomicReplaceTest, TemporaryLivesBesideTargetUntilWriterIsDropped) {
  WriteNative("archive", old_);
  {
    AtomicFileWriter writer(WinPath("archive"));
    const std::string temp = writer.tempPath();
    EXPECT_EQ(DirectoryPart(temp), WinPath());
    EXPECT_EQ(NamePart(temp).substr(0, 3), "QVX");
    EXPECT_EQ(ExtensionPart(temp), ".tmp");
    EXPECT_TRUE(FileExists(temp));
    writer.file().Write(replacement_.data(), 100);
  }
  EXPECT_EQ(ReadNative("archive"), old_);
  EXPECT_EQ(ListNative(), std::vector<std::string>{"archive"});
}

TEST_F(AtomicReplaceTest, CreatesTargetThatDidNotExist) {
  MakeDirNative("sub");
  AtomicFileWriter writer(WinPath("sub\\new.qvx"));
  writer.file().Write("abc", 3);
  writer.Commit();
  EXPECT_EQ(ReadNative("sub/new.qvx"), Bytes({'a', 'b', 'c'}));
  EXPECT_EQ(ListNative("sub"), std::vector<std::string>{"new.qvx"});
}

TEST_F(AtomicReplaceTest, DurabilityDecidesWhetherTheCommitWaitsForTheDisk) {
  struct Case {
    AtomicFileWriter::Durability durability;
    unsigned fsyncs;  // the file, then its directory (on Windows the move itself writes through)
  };
  const Case cases[] = {{AtomicFileWriter::Durability::Flushed, kWindowsSystem ? 1u : 2u},
                        {AtomicFileWriter::Durability::Unflushed, 0}};
  for (const auto& c : cases) {
    SystemCallFaultScope scope;
    AtomicFileWriter writer(WinPath("target"));
    writer.file().Write("new", 3);
    writer.Commit(c.durability);
    EXPECT_EQ(SystemCallCount(SystemCall::Fsync), c.fsyncs);
    EXPECT_EQ(ReadNative("target"), Bytes({'n', 'e', 'w'}));
    EXPECT_EQ(ListNative(), std::vector<std::string>{"target"});
  }
}

bool IsAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

TEST_F(AtomicReplaceTest, TemporaryNamesAreUniqueAndNew) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string path = CreateTempFile(WinPath(), "pre");
    ASSERT_EQ(DirectoryPart(path), WinPath());
    const std::string_view name = NamePart(path);
    // At least six random characters; Windows names the file by a counter of hex digits.
    ASSERT_GE(name.size(), 3u + (kWindowsSystem ? 1u : 6u) + 4u) << name;
    EXPECT_EQ(name.substr(0, 3), "pre");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    for (char c : name.substr(3, name.size() - 7)) EXPECT_TRUE(IsAlphanumeric(c)) << name;
    EXPECT_EQ(GetFileSize(path), 0);
    EXPECT_TRUE(names.insert(path).second) << "name handed out twice: " << path;
  }
  EXPECT_EQ(ListNative().size(), 50u);
}

TEST_F(AtomicReplaceTest, TakenNameIsRetriedOtherErrorsAreNot) {
  SystemCallFaultScope faults;
  ArmSystemCallFault(SystemCall::Open, 1, EEXIST);  // as if the first name were taken
  const std::string path = CreateTempFile(WinPath(), "t");
  EXPECT_TRUE(FileExists(path));
  // On Windows the system creates the file under the name it picks, which is then opened.
  EXPECT_EQ(SystemCallCount(SystemCall::Open), kWindowsSystem ? 3u : 2u);

  ClearSystemCallFaults();
  ArmSystemCallFault(SystemCall::Open, 1, EACCES);
  EXPECT_THROW(CreateTempFile(WinPath(), "t"), IoError);
  EXPECT_EQ(SystemCallCount(SystemCall::Open), 1u);

  ClearSystemCallFaults();
  ArmPersistentSystemCallFault(SystemCall::Open, 1, EEXIST);  // every name taken: give up
  EXPECT_THROW(CreateTempFile(WinPath(), "t"), IoError);
  EXPECT_EQ(ListNative().size(), 1u);
}

TEST_F(AtomicReplaceTest, EmptyDirectoryMeansSystemTemporaryDirectory) {
  std::string path;
  {
    // The variable the system takes its temporary directory from.
    test::EnvironmentScope temp(kWindowsSystem ? "TMP" : "TMPDIR", NativePath().c_str());
    path = CreateTempFile("", "sys");
  }
  EXPECT_EQ(DirectoryPart(path), WinPath());
  EXPECT_EQ(ListNative().size(), 1u);
}

}  // namespace
}  // namespace qvx::platform
