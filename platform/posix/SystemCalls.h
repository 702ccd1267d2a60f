#pragma once
// The one place where the POSIX platform layer calls the operating system. Every wrapper consults
// the fault injector of SystemCallFaults.h first and repeats a call that a signal interrupted. Like
// the calls they wrap, they return -1 (or nullptr) and leave the error number in errno on failure.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace qvx::platform::sys {

int Open(const std::string& path, int flags, mode_t mode = 0);
// Not repeated after EINTR: on Linux the descriptor is released even then. Never faulted.
int Close(int fd);

// Reads until `count` bytes or the end of the file; the number of bytes read, or -1.
ssize_t ReadFully(int fd, void* buffer, std::size_t count);
// Writes all `count` bytes, continuing after short writes; 0, or -1.
int WriteFully(int fd, const void* buffer, std::size_t count);
// copy_file_range() between the positions of two descriptors; the number of bytes copied (0 at the
// end of `in`), or -1. Counts as a write.
ssize_t CopyRange(int in, int out, std::size_t count);
off_t Seek(int fd, off_t offset, int whence);
// Counts as a write: cutting or extending a file can fail like one.
int Truncate(int fd, off_t size);
int Fsync(int fd);
// sync_file_range() asking the system to start writing the range to the disk, without waiting.
// Never faulted: it only asks, and nothing depends on its result.
int StartWriteback(int fd, off_t offset, off_t count);
// flock(); `operation` holds LOCK_SH or LOCK_EX, with LOCK_NB unless the call is to wait.
int Lock(int fd, int operation);

int Rename(const std::string& from, const std::string& to);
// renameat2() with RENAME_NOREPLACE: fails with EEXIST when the target is there. Counts as Rename.
int RenameNoReplace(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
int MakeDirectory(const std::string& path, mode_t mode);
// rmdir(); counts as an unlink.
int RemoveDirectory(const std::string& path);

// stat() follows symbolic links, LinkStat() examines the link itself; all of them count as Stat.
int Stat(const std::string& path, struct stat& info);
int LinkStat(const std::string& path, struct stat& info);
int FileStat(int fd, struct stat& info);
// The same for an entry of an open directory, by its name: no walk along the directory's path.
int StatIn(DIR* directory, const std::string& name, struct stat& info);
int LinkStatIn(DIR* directory, const std::string& name, struct stat& info);

// Counts as an open.
DIR* OpenDirectory(const std::string& path);
// The next entry; nullptr with errno 0 at the end, nullptr with errno set on failure. Counts as a
// read.
dirent* ReadDirectory(DIR* directory);
void CloseDirectory(DIR* directory);

// The current working directory; empty with errno set on failure.
std::string CurrentWorkingDirectory();

}  // namespace qvx::platform::sys
