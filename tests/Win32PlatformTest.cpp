// The Windows side of the platform layer: share modes, names without letter case, the system's
// temporary names, attributes and times, moves across drives, and faults through the seam.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/DateTime.h"
#include "platform/DirectoryLock.h"
#include "platform/DirectorySearch.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/SystemCallFaults.h"
#include "platform/TempFile.h"
#include "platform/WindowsPath.h"
#include "platform/win32/WindowsApi.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

// Adds ErrorOf to the scratch-directory fixture, so a test can compare the Windows error code an
// operation fails with, case by case.
class Win32PlatformTest : public test::ScratchDirTest {
 protected:
  // The error code an IoError from `action` carries; 0 when nothing was thrown.
  template <typename Action>
  static int ErrorOf(Action action) {
    // Only IoError is caught; any other exception leaves ErrorOf and fails the test. An IoError
    // whose code is 0 reads the same as no throw.
    try {
      action();
    } catch (const IoError& error) {
      return error.errorCode();
    }
    return 0;
  }
};

TEST_F(Win32PlatformTest, ShareModesDenyWhatTheLockForbids) {
  WriteNative("a.qvx", "archive");
  const std::string path = WinPath("a.qvx");
  {
    // A reader that denies other writers: more readers may come, no writer.
    File reader = File::OpenRead(path, FileLock::Shared);
    // A second Shared reader and a reader without a lock argument both open while the first reader
    // is held.
    EXPECT_NO_THROW(File::OpenRead(path, FileLock::Shared));
    EXPECT_NO_THROW(File::OpenRead(path));
    // Read-write and an Exclusive Create are refused with ERROR_SHARING_VIOLATION because the
    // Shared reader denies other writers.
    EXPECT_EQ(ErrorOf([&] { File::OpenReadWrite(path); }), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ErrorOf([&] { File::Create(path, FileLock::Exclusive); }), ERROR_SHARING_VIOLATION);
  }
  {
    // The reader's block has ended and its handle is closed; while it stayed open, this Exclusive
    // open would itself be refused.
    File writer = File::OpenReadWrite(path, FileLock::Exclusive);
    EXPECT_EQ(ErrorOf([&] { File::OpenRead(path, FileLock::Shared); }), ERROR_SHARING_VIOLATION);
    // A file that someone holds is not emptied by a refused Create.
    EXPECT_EQ(ErrorOf([&] { File::Create(path); }), ERROR_SHARING_VIOLATION);
  }
  // The bytes are still "archive", so the Create refused inside the writer's block did not
  // truncate the file.
  EXPECT_EQ(ReadNative("a.qvx"), test::Bytes({'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
}

TEST_F(Win32PlatformTest, NamesCompareWithoutLetterCase) {
  WriteNative("Sub/Read Me.TXT", "x");
  // The file was written in mixed case through the native path and is found under other letters
  // with backslash separators.
  EXPECT_TRUE(FileExists(WinPath("SUB\\read me.txt")));
  EXPECT_TRUE(DirectoryExists(WinPath("sub")));
  // The directory is named in yet other letters; mask 0 with "*.txt" must yield exactly one match,
  // under the name as stored.
  DirectorySearch search(WinPath("sUb"), "*.txt", 0);
  FoundFile found;
  ASSERT_TRUE(search.Next(found));
  EXPECT_EQ(found.name, "Read Me.TXT");  // as stored on disk
  EXPECT_FALSE(search.Next(found));
}

TEST(Win32FileNameTest, NamesOfStreamsDevicesAndPatternsCannotNameAFile) {
  struct Case {
    const char* name;
    bool canName;
  };
  // Reserved device names fail with an extension ("con.txt.bak", "COM9.log") or a trailing space
  // or dot ("nul .txt", "prn."), but longer words such as "CONSOLE", "com0" and "lpt10" pass;
  // names with : ? < > | or a quote fail.
  const Case cases[] = {
      {"a.txt", true},     {"con.txt.bak", false}, {"CONSOLE", true},   {"Con", false},
      {"nul .txt", false}, {"com0", true},         {"COM9.log", false}, {"lpt10", true},
      {"a:b", false},      {"x?.txt", false},      {"<a>", false},      {"a|b", false},
      {"quote\"", false},  {"x.y.z", true},        {"aux", false},      {"prn.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanNameFile(c.name), c.canName) << c.name;
}

TEST_F(Win32PlatformTest, TemporaryNamesComeFromTheSystemWithAShortPrefix) {
  // The prefix given is four characters, yet the expectations below accept a name that keeps only
  // "QVX" of it.
  const std::string path = CreateTempFile(WinPath(), "QVXW");
  ASSERT_EQ(DirectoryPart(path), WinPath());
  const std::string name(NamePart(path));
  // "QVX", hexadecimal digits (Wine writes them in lower case, Windows in upper), ".tmp".
  ASSERT_TRUE(name.starts_with("QVX") && name.ends_with(".tmp")) << name;
  // The prefix's 3 characters and ".tmp"'s 4 are cut off: "QVX1A2B.tmp" (11 characters) gives
  // substr(3, 4) = "1A2B".
  const std::string digits = name.substr(3, name.size() - 7);
  EXPECT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << name;
  EXPECT_TRUE(FileExists(path));
  // The first temporary file still exists, so a second call must choose another name.
  EXPECT_NE(CreateTempFile(WinPath(), "QVX"), path);
}

TEST_F(Win32PlatformTest, AttributesAndSearchMask) {
  WriteNative("plain.txt", "p");
  WriteNative("hidden.txt", "h");
  WriteNative("fixed.txt", "f");
  MakeDirNative("dir");
  // Attributes are set through the raw API on the native path, so the checks below read them only
  // through the layer under test.
  ASSERT_TRUE(SetFileAttributesA(NativePath("hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(NativePath("fixed.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(WinPath("hidden.txt")).value() & faHidden, faHidden);
  EXPECT_EQ(GetFileAttributes(WinPath("fixed.txt")).value() & faReadOnly, faReadOnly);
  EXPECT_EQ(GetFileAttributes(WinPath("dir")).value() & faDirectory, faDirectory);

  struct Case {
    std::uint32_t mask;
    std::vector<std::string> names;
  };
  // Mask 0 lists the read-only file but neither the hidden file nor directories; faHidden adds
  // hidden.txt; faDirectory adds ".", ".." and "dir" but still not hidden.txt.
  const Case cases[] = {
      {0, {"fixed.txt", "plain.txt"}},
      {faHidden, {"fixed.txt", "hidden.txt", "plain.txt"}},
      {faDirectory, {".", "..", "dir", "fixed.txt", "plain.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    DirectorySearch search(WinPath(), "*.*", c.mask);
    for (FoundFile found; search.Next(found);) names.push_back(found.name);
    // Sorted because the order in which the search returns names is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.mask;
  }
  // Clears read-only again, which would otherwise stop Windows from deleting the file.
  SetFileAttributesA(NativePath("fixed.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32PlatformTest, FileDateIsLocalTimeCutToTheEvenSecond) {
  WriteNative("f", "x");
  // 2001-09-09 01:46:41 UTC, an odd second.
  const std::int64_t unixSeconds = 1000000001;
  // FILETIME counts 100 ns steps since 1601: 1000000001 s × 10^7 plus the 1601–1970 offset gives
  // 126444736010000000.
  const auto steps = static_cast<std::uint64_t>(unixSeconds * 10000000 + 116444736000000000);
  // The 64-bit count is split into its low and high 32-bit halves.
  FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  const HANDLE handle = CreateFileA(NativePath("f").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Only the last-write time is set; creation and access times are passed as null and left
  // unchanged.
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
  CloseHandle(handle);

  const double date = GetFileDate(WinPath("f")).value();
  // The odd second 41 is cut down to 40, so the expected date is that of unix second 1000000000.
  EXPECT_EQ(date, FileTimeToDateTime(unixSeconds - 1));
  // Time zones differ from UTC by whole minutes: the seconds stay 40.
  EXPECT_TRUE(FormatDateTime(date).ends_with(":40")) << FormatDateTime(date);
  DirectorySearch search(WinPath(), "f", 0);
  FoundFile found;
  ASSERT_TRUE(search.Next(found));
  // The directory search reports the same cut date as GetFileDate.
  EXPECT_EQ(found.lastWriteTime, date);
}

TEST_F(Win32PlatformTest, CurrentDirectoryAndTempDirectoryAreWindowsPaths) {
  {
    test::CurrentDirectoryScope scope(NativePath());
    const std::string current = CurrentDirectory();
    EXPECT_TRUE(HasDrivePrefix(current)) << current;
    // No trailing backslash on an ordinary directory; the drive root below keeps its own.
    EXPECT_NE(current.back(), '\\');
    EXPECT_TRUE(EqualsIgnoringAsciiCase(WithTrailingBackslash(current), WinPath()));
  }
  test::CurrentDirectoryScope root("C:\\");
  EXPECT_EQ(CurrentDirectory(), "C:\\");
  // TempDirectory is returned with a trailing backslash.
  EXPECT_EQ(TempDirectory().back(), '\\');
}

TEST_F(Win32PlatformTest, ForceDirectoriesClimbsToTheDriveRootAndStopsAtAMissingDrive) {
  // A trailing backslash is accepted and all three missing levels are made.
  EXPECT_NO_THROW(ForceDirectories(WinPath("a\\b\\c\\")));
  EXPECT_TRUE(DirectoryExists(WinPath("a\\b\\c")));
  // A drive root already exists, so nothing is made and nothing is thrown.
  EXPECT_NO_THROW(ForceDirectories("C:\\"));
  // No drive letter is mapped this far down in a fresh Wine prefix or on a usual Windows machine.
  try {
    ForceDirectories("B:\\nowhere\\at all");
    ADD_FAILURE() << "a directory on a missing drive was reported made";
  } catch (const IoError& error) {
    // The error names the mkdir operation and the full path asked for.
    EXPECT_EQ(error.operation(), "mkdir");
    EXPECT_EQ(error.path(), "B:\\nowhere\\at all");
  }
}

TEST_F(Win32PlatformTest, RenameReplacesAndMovesAcrossDrives) {
  WriteNative("new", "new content");
  WriteNative("old", "old content");
  // RenameFile replaces an existing target: only "old" remains, holding the new content.
  RenameFile(WinPath("new"), WinPath("old"));
  EXPECT_EQ(ListNative(), std::vector<std::string>{"old"});
  EXPECT_EQ(ReadNative("old"),
            test::Bytes({'n', 'e', 'w', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));

  // The value is joined straight to the file name, so it must end in a backslash: "D:\\" gives
  // "D:\\moved-1234".
  const char* otherDrive = std::getenv("QVX_OTHER_DRIVE");
  if (otherDrive == nullptr || *otherDrive == '\0') {
    GTEST_SKIP() << "no second drive on another file system (QVX_OTHER_DRIVE)";
  }
  const std::string target =
      std::string(otherDrive) + "moved-" + std::to_string(GetCurrentProcessId());
  RenameFile(WinPath("old"), target);
  EXPECT_TRUE(ListNative().empty());
  EXPECT_TRUE(FileExists(target));
  EXPECT_EQ(GetFileSize(target), 11);
  EXPECT_TRUE(DeleteFile(target));
}

TEST_F(Win32PlatformTest, InjectedFaultsArriveAsWindowsErrors) {
  // Each case clears earlier faults before arming its own, so no case's fault carries into the
  // next.
  SystemCallFaultScope faults;
  struct Case {
    SystemCall call;
    int errorNumber;
    DWORD windowsError;
  };
  const Case cases[] = {
      {SystemCall::Write, ENOSPC, ERROR_DISK_FULL},
      {SystemCall::Write, EIO, ERROR_IO_DEVICE},
      {SystemCall::Open, EACCES, ERROR_ACCESS_DENIED},
      {SystemCall::Fsync, EIO, ERROR_IO_DEVICE},
  };
  for (const Case& c : cases) {
    ClearSystemCallFaults();
    ArmSystemCallFault(c.call, 1, c.errorNumber);
    // Create, Write and Sync run in one sequence, so a fault armed on any of these calls ends it;
    // the errno must come back mapped to the case's Windows code.
    const int error = ErrorOf([&] {
      File file = File::Create(WinPath("f"));
      file.Write("data", 4);
      file.Sync();
    });
    // The call's number is streamed so a failing case can be told apart.
    EXPECT_EQ(error, static_cast<int>(c.windowsError)) << static_cast<int>(c.call);
  }
  // The message carries the system's own text for the error.
  ClearSystemCallFaults();
  ArmSystemCallFault(SystemCall::Open, 1, ENOSPC);
  try {
    File::Create(WinPath("g"));
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    // The message is "open <path>: " followed by the system's own text for the error, not a
    // generic "Windows error" wording.
    EXPECT_TRUE(std::string(error.what()).starts_with("open " + WinPath("g") + ": "))
        << error.what();
    EXPECT_EQ(std::string(error.what()).find("Windows error"), std::string::npos) << error.what();
  }
}

TEST_F(Win32PlatformTest, ReplacedTargetKeepsOldContentWhenTheMoveFails) {
  SystemCallFaultScope faults;
  WriteNative("target", "old");
  {
    AtomicFileWriter writer(WinPath("target"));
    writer.file().Write("new", 3);
    ArmSystemCallFault(SystemCall::Rename, 1, EACCES);
    // The armed Rename fault makes Commit fail with ERROR_ACCESS_DENIED.
    EXPECT_EQ(ErrorOf([&] { writer.Commit(); }), ERROR_ACCESS_DENIED);
  }
  // After the writer's scope ends, only "target" is left: no temporary file from the failed commit
  // remains.
  EXPECT_EQ(ListNative(), std::vector<std::string>{"target"});
  EXPECT_EQ(ReadNative("target"), test::Bytes({'o', 'l', 'd'}));
}

TEST_F(Win32PlatformTest, DirectoryLockMakesTheSecondHolderWait) {
  MakeDirNative("Dir");
  std::atomic<bool> firstReleased{false};
  std::atomic<bool> secondGranted{false};
  // Held in an optional so the first lock can be released at a chosen moment with reset.
  std::optional<DirectoryLock> first(std::in_place, WinPath("Dir"));
  // The same directory named in other letters and with a trailing backslash is the same lock.
  std::thread second([&] {
    DirectoryLock lock(WinPath("DIR\\"));
    // Records whether the first lock was already marked released when this one was granted; a
    // grant that came too early stores false.
    secondGranted = firstReleased.load();
  });
  ::Sleep(200);
  // Set before the release, so a second holder granted only after reset always reads true.
  firstReleased = true;
  first.reset();
  second.join();
  EXPECT_TRUE(secondGranted);
  EXPECT_THROW(DirectoryLock(WinPath("missing")), IoError);
}

}  // namespace
}  // namespace qvx::platform
