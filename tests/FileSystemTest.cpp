/*
 * Tests the platform file layer in a scratch directory. The code under test is called with
 * Windows-style names from WinPath, and the results are checked through native paths with POSIX
 * calls. Failures are expected as IoError, which carries the failed operation, the path as given
 * and the errno value, and a message built from these three. Some tests add injected system-call
 * faults, armed through the fault functions and counted per kind of call. The fixture's helpers
 * build symbolic links, FIFOs and exact modification times directly, so the layer is tested
 * against objects it did not create itself.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/SystemCallFaults.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

using test::Bytes;

// The helpers use raw POSIX calls on native paths, and a failed setup call reports the errno text
// through the assertion.
class FileSystemTest : public test::ScratchDirTest {
 protected:
  void Symlink(const std::string& target, const std::string& link) const {
    ASSERT_EQ(symlink(target.c_str(), NativePath(link).c_str()), 0) << std::strerror(errno);
  }
  void MakeFifo(const std::string& name) const {
    ASSERT_EQ(mkfifo(NativePath(name).c_str(), 0600), 0) << std::strerror(errno);
  }
  void SetModificationTime(const std::string& name, time_t seconds) const {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Both access and modification time get the same whole second with zero nanoseconds;
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than of its target.
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
};

TEST_F(FileSystemTest, FileReadsWritesSeeksAndTruncates) {
  const Bytes data = test::MakeBytes(100000, 1);
  File file = File::Create(WinPath("data.bin"));
  file.Write(data.data(), data.size());
  EXPECT_EQ(file.Size(), 100000);
  EXPECT_EQ(file.Position(), 100000);

  // Seek returns the new absolute position: 100000 minus 10 gives 99990.
  EXPECT_EQ(file.Seek(-10, SeekOrigin::End), 99990);
  Bytes tail(64);
  // A read asking for 64 bytes at 99990 gets the 10 that remain, so the returned count, not the
  // buffer size, tells how much is valid.
  EXPECT_EQ(file.Read(tail.data(), tail.size()), 10u);  // fewer bytes only at the end
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, data.end() - 10));

  // Seeking to 5 from the start and then 5 from the current position lands at offset 10, which is
  // why the middle is compared with data from its eleventh byte on.
  file.Seek(5, SeekOrigin::Begin);
  file.Seek(5, SeekOrigin::Current);
  Bytes middle(70000);
  EXPECT_EQ(file.Read(middle.data(), middle.size()), middle.size());
  EXPECT_TRUE(std::equal(middle.begin(), middle.end(), data.begin() + 10));

  // Truncate(3) keeps only the first three bytes; the file is synced and closed before it is read
  // natively.
  file.Truncate(3);
  file.Sync();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadNative("data.bin"), Bytes(data.begin(), data.begin() + 3));
}

TEST_F(FileSystemTest, OpenMissingFileNamesFileAndError) {
  const std::string path = WinPath("missing.txt");
  try {
    File::OpenRead(path);
    FAIL() << "opened a missing file";
  } catch (const IoError& error) {
    EXPECT_EQ(error.errorCode(), ENOENT);
    EXPECT_EQ(error.operation(), "open");
    EXPECT_EQ(error.path(), path);
    // The message is "open", the path exactly as passed (still in Windows form), a colon and the
    // strerror text.
    EXPECT_EQ(std::string(error.what()), "open " + path + ": " + std::strerror(ENOENT));
  }
}

TEST_F(FileSystemTest, CreateNewRefusesExistingFile) {
  WriteNative("exists.txt", "keep");
  try {
    File::CreateNew(WinPath("exists.txt"));
    FAIL() << "CreateNew opened an existing file";
  } catch (const IoError& error) {
    EXPECT_EQ(error.errorCode(), EEXIST);
  }
  // The refused CreateNew leaves the existing contents untouched.
  EXPECT_EQ(ReadNative("exists.txt"), Bytes({'k', 'e', 'e', 'p'}));
}

TEST_F(FileSystemTest, LocksOfTwoOpensConflictAsReadersAndWritersWould) {
  struct Case {
    FileLock held;
    FileLock wanted;
    bool conflicts;
  };
  const Case cases[] = {
      {FileLock::Shared, FileLock::Shared, false},
      {FileLock::Shared, FileLock::Exclusive, true},
      {FileLock::Exclusive, FileLock::Shared, true},
      {FileLock::Exclusive, FileLock::Exclusive, true},
      {FileLock::None, FileLock::Exclusive, false},
      {FileLock::Exclusive, FileLock::None, false},
  };
  WriteNative("locked", "x");
  const std::string path = WinPath("locked");
  for (const Case& c : cases) {
    // The trace number combines the two enum values, held times ten plus wanted, so a failing case
    // can be identified.
    SCOPED_TRACE(static_cast<int>(c.held) * 10 + static_cast<int>(c.wanted));
    // holder is declared inside the loop body, so it goes out of scope at the end of each
    // iteration, including after continue; each case therefore starts with only its own lock held.
    File holder = File::OpenRead(path, c.held);
    if (!c.conflicts) {
      // The second open is a temporary that is released at the end of the statement.
      EXPECT_NO_THROW(File::OpenReadWrite(path, c.wanted));
      continue;
    }
    try {
      File::OpenReadWrite(path, c.wanted);
      ADD_FAILURE() << "second lock granted";
    } catch (const IoError& error) {
      EXPECT_EQ(error.operation(), "lock");
      // A conflicting lock fails at once with EWOULDBLOCK instead of waiting, and it is reported
      // as the operation "lock".
      EXPECT_EQ(error.errorCode(), EWOULDBLOCK);
    }
  }
}

TEST_F(FileSystemTest, CreateDoesNotEmptyFileLockedElsewhere) {
  WriteNative("busy", "precious");
  File holder = File::OpenRead(WinPath("busy"), FileLock::Exclusive);
  // Create with an exclusive lock, against a file already held exclusively, throws and leaves the
  // eight bytes in place, as the next line checks.
  EXPECT_THROW(File::Create(WinPath("busy"), FileLock::Exclusive), IoError);
  EXPECT_EQ(ReadNative("busy"), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST_F(FileSystemTest, CreateReplacesSymbolicLinkInsteadOfWritingThroughIt) {
  WriteNative("target.txt", "target");
  Symlink(NativePath("target.txt"), "link");
  File file = File::Create(WinPath("link"));
  file.Write("new", 3);
  file.Close();

  EXPECT_EQ(ReadNative("target.txt"), Bytes({'t', 'a', 'r', 'g', 'e', 't'}));
  struct stat info {};
  // lstat looks at the name "link" itself: after Create it is a regular file holding "new", and
  // the old target keeps its text.
  ASSERT_EQ(lstat(NativePath("link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadNative("link"), Bytes({'n', 'e', 'w'}));
}

TEST_F(FileSystemTest, InjectedFaultsFailTheChosenCalls) {
  SystemCallFaultScope faults;
  File file = File::Create(WinPath("f"));
  // The count starts at arming: the second write from here fails, so "a" is written, "b" fails and
  // "c" passes again.
  ArmSystemCallFault(SystemCall::Write, 2, ENOSPC);
  file.Write("a", 1);
  try {
    file.Write("b", 1);
    FAIL() << "second write succeeded";
  } catch (const IoError& error) {
    EXPECT_EQ(error.operation(), "write");
    EXPECT_EQ(error.errorCode(), ENOSPC);
  }
  file.Write("c", 1);  // a single fault passes

  // A persistent fault fails the first write after arming and every later one until the faults are
  // cleared.
  ArmPersistentSystemCallFault(SystemCall::Write, 1, ENOSPC);
  EXPECT_THROW(file.Write("d", 1), IoError);
  EXPECT_THROW(file.Write("e", 1), IoError);  // the disk stays full

  ClearSystemCallFaults();
  file.Write("f", 1);
  // Clearing also restarts the counts, so only the write of "f" is counted; the file ends up as
  // "acf".
  EXPECT_EQ(SystemCallCount(SystemCall::Write), 1u);
  file.Close();
  EXPECT_EQ(ReadNative("f"), Bytes({'a', 'c', 'f'}));

  ArmSystemCallFault(SystemCall::Open, 1, EACCES);
  EXPECT_THROW(File::OpenRead(WinPath("f")), IoError);
  EXPECT_NO_THROW(File::OpenRead(WinPath("f")));
}

TEST_F(FileSystemTest, AttributesFollowOwnerPermissionAndLeadingDot) {
  WriteNative("plain.txt", "p");
  WriteNative(".hidden", "h");
  WriteNative("ro.txt", "r");
  ASSERT_EQ(chmod(NativePath("ro.txt").c_str(), 0444), 0);
  MakeDirNative("dir");
  MakeDirNative(".hdir");
  struct Case {
    const char* name;
    std::optional<std::uint32_t> attributes;
  };
  // A leading dot means hidden, except for "." and ".."; mode 0444 means read-only; a trailing
  // backslash is accepted on directories; a missing name gives nullopt.
  const Case cases[] = {
      {"plain.txt", 0u},        {".hidden", faHidden},     {"ro.txt", faReadOnly},
      {"dir", faDirectory},     {"dir\\", faDirectory},    {".hdir\\", faHidden | faDirectory},
      {"dir\\.", faDirectory},  // "." and ".." are not hidden
      {"dir\\..", faDirectory}, {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileAttributes(WinPath(c.name)), c.attributes) << c.name;
  }
}

TEST_F(FileSystemTest, ExistenceChecksFollowLinksToFilesAndDirectories) {
  WriteNative("file", "f");
  MakeDirNative("dir");
  Symlink("file", "to-file");
  Symlink("dir", "to-dir");
  Symlink("nowhere", "dangling");
  MakeFifo("fifo");
  struct Case {
    const char* name;
    bool file;
    bool directory;
  };
  const Case cases[] = {
      {"file", true, false},     {"dir", false, true},       {"to-file", true, false},
      {"to-dir", false, true},   {"dangling", false, false}, {"fifo", false, false},
      {"missing", false, false},
  };
  // Both checks follow links. A dangling link, a FIFO and a missing name are neither a file nor a
  // directory.
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(WinPath(c.name)), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(WinPath(c.name)), c.directory) << c.name;
  }
}

TEST_F(FileSystemTest, ForceDirectoriesCreatesParents) {
  // The doubled backslash gives an empty component and the trailing backslash gives another; both
  // are passed over, and all three levels are created.
  EXPECT_NO_THROW(ForceDirectories(WinPath("a\\b\\\\c\\")));
  EXPECT_TRUE(DirectoryExists(WinPath("a\\b\\c")));
  EXPECT_NO_THROW(ForceDirectories(WinPath("a\\b")));  // already there

  WriteNative("file", "f");
  // A regular file in the way of a parent, and an empty path, both throw.
  EXPECT_THROW(ForceDirectories(WinPath("file\\sub")), IoError);
  EXPECT_THROW(ForceDirectories(""), IoError);
}

TEST_F(FileSystemTest, DeleteFileRemovesFilesAndLinksOnly) {
  WriteNative("file", "f");
  WriteNative("target", "t");
  Symlink("target", "link");
  MakeDirNative("dir");

  // DeleteFile reports by its result instead of throwing. It removes a link but not the link's
  // target, and it refuses directories and missing names.
  EXPECT_TRUE(DeleteFile(WinPath("file")));
  EXPECT_TRUE(DeleteFile(WinPath("link")));
  EXPECT_FALSE(DeleteFile(WinPath("dir")));
  EXPECT_FALSE(DeleteFile(WinPath("missing")));
  EXPECT_EQ(ListNative(), (std::vector<std::string>{"dir", "target"}));
}

TEST_F(FileSystemTest, RenameReplacesTargetOrReportsSource) {
  WriteNative("new", "new");
  WriteNative("old", "old");
  // The rename replaces the existing target; a failed rename names the source path and ENOENT.
  RenameFile(WinPath("new"), WinPath("old"));
  EXPECT_EQ(ListNative(), std::vector<std::string>{"old"});
  EXPECT_EQ(ReadNative("old"), Bytes({'n', 'e', 'w'}));

  try {
    RenameFile(WinPath("gone"), WinPath("old"));
    FAIL() << "renamed a missing file";
  } catch (const IoError& error) {
    EXPECT_EQ(error.operation(), "rename");
    EXPECT_EQ(error.path(), WinPath("gone"));
    EXPECT_EQ(error.errorCode(), ENOENT);
  }
}

TEST_F(FileSystemTest, SizeAndDateOfFileAndLinkTarget) {
  WriteNative("file", test::MakeBytes(1234, 2));
  SetModificationTime("file", 1000000001);
  Symlink("file", "link");
  MakeDirNative("dir");

  EXPECT_EQ(GetFileSize(WinPath("file")), 1234);
  // Size follows the link to its target; a directory reports 0 and a missing name nullopt.
  EXPECT_EQ(GetFileSize(WinPath("link")), 1234);
  EXPECT_EQ(GetFileSize(WinPath("dir")), 0);
  EXPECT_EQ(GetFileSize(WinPath("missing")), std::nullopt);

  // The odd second is cut to the even one below.
  EXPECT_EQ(GetFileDate(WinPath("file")), FileTimeToDateTime(1000000000));
  // The date of a link is the date of its target, rounded down in the same way.
  EXPECT_EQ(GetFileDate(WinPath("link")), FileTimeToDateTime(1000000000));
  EXPECT_EQ(GetFileDate(WinPath("missing")), std::nullopt);
}

TEST_F(FileSystemTest, SyncDirectoryFlushesOrReports) {
  EXPECT_NO_THROW(SyncDirectory(WinPath()));
  WriteNative("file", "f");
  // A regular file is refused, and a missing directory reports ENOENT.
  EXPECT_THROW(SyncDirectory(WinPath("file")), IoError);
  try {
    SyncDirectory(WinPath("missing"));
    FAIL() << "synced a missing directory";
  } catch (const IoError& error) {
    EXPECT_EQ(error.errorCode(), ENOENT);
  }
  SystemCallFaultScope faults;
  ArmSystemCallFault(SystemCall::Fsync, 1, EIO);
  // With an fsync fault armed, syncing the directory that succeeded at the start now throws.
  EXPECT_THROW(SyncDirectory(WinPath()), IoError);
}

}  // namespace
}  // namespace qvx::platform
