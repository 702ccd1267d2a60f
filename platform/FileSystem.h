#pragma once
// Operations on files and directories named in Windows form.

#include <cstdint>
#include <optional>
#include <string>

namespace qvx::platform {

// Attribute bits, with the values of the Windows file attributes.
enum FileAttribute : std::uint32_t {
  faReadOnly = 0x01,  // POSIX: the owner has no write permission
  faHidden = 0x02,    // POSIX: the name begins with '.'
  faSysFile = 0x04,   // POSIX: never
  faDirectory = 0x10,
  faArchive = 0x20,
};

bool FileExists(const std::string& path);       // a regular file (or a link to one)
bool DirectoryExists(const std::string& path);  // a directory (or a link to one)

// Creates the directory and every missing parent; throws IoError naming the directory that could
// not be made when the path is not a directory afterwards.
void ForceDirectories(const std::string& path);

// Deletes a file (a symbolic link itself, never its target); false when that failed.
bool DeleteFile(const std::string& path);

// Removes a directory that is empty; false when that failed (it is not empty, or not there).
bool RemoveEmptyDirectory(const std::string& path);

// Renames a file, replacing an existing target in one step; throws IoError.
void RenameFile(const std::string& from, const std::string& to);

// Renames a file when nothing is at the target yet, in one step; false, with nothing changed, when
// something is there, the system cannot rename that way, or the rename fails.
bool RenameIfAbsent(const std::string& from, const std::string& to);

// Attributes of the file or directory, or nothing when it cannot be examined.
std::optional<std::uint32_t> GetFileAttributes(const std::string& path);

// Size in bytes of a file, or nothing when it cannot be examined.
std::optional<std::int64_t> GetFileSize(const std::string& path);

// Last-write time as a TDateTime (local time, cut to the even second), or nothing when it cannot
// be examined.
std::optional<double> GetFileDate(const std::string& path);

// GetFileDate of a regular file (or a link to one); nothing when the path is no regular file or
// cannot be examined. One look at the file answers both questions.
std::optional<double> RegularFileDate(const std::string& path);

// Flushes a directory's entries (a rename or creation in it) to the disk.
void SyncDirectory(const std::string& path);

}  // namespace qvx::platform
