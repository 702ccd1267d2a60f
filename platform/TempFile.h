#pragma once
// Temporary files and the atomic replacement of a file.

#include <string>

#include "platform/File.h"

namespace qvx::platform {

// Creates a new, empty file with a unique name "<prefix><random>.tmp" in `directory` (Windows form;
// empty means the system's temporary directory), exclusively, so no other process can hold the same
// name. Returns the file's Windows-form name.
std::string CreateTempFile(const std::string& directory, const std::string& prefix);

// The same file, returned open for writing and reading; `directory` must not be empty. On Windows
// the system names it ("<prefix><hex digits>.tmp", the prefix cut to three characters).
File CreateUniqueFile(const std::string& directory, const std::string& prefix);

// Writes a replacement for `target` under a temporary name (prefix "QVX") in the target's own
// directory. Commit() flushes the new file to the disk, renames it over the target in one step and
// flushes the directory; the old file is never deleted first. Destroying the writer without a
// successful Commit() removes the temporary file and leaves the target untouched.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // The temporary file, open for writing and reading; it may be closed before an unflushed commit.
  File& file() { return file_; }
  const std::string& tempPath() const { return tempPath_; }

  // How much a commit waits for the disk.
  enum class Durability {
    // The new file and the directory entry are flushed to the disk: what a commit put in place
    // survives a power failure. For files whose loss would lose the user's data, such as archives.
    Flushed,
    // Renamed into place without waiting for the disk: a crash may lose the new file, but readers
    // never see it half-written, and file systems that flush a file renamed over another (ext4,
    // XFS, btrfs) keep the old or the new content. For files rebuilt from a source, such as files
    // extracted from an archive, where a flush per file would cost more than the whole copy.
    Unflushed,
  };

  // Throws IoError. After a failure before the rename the target is unchanged and the temporary
  // file is removed; when only the final flush of the directory fails, the new content is already
  // in place under the target's name and the failure is still reported.
  void Commit(Durability durability = Durability::Flushed);

  // An unflushed commit made only when nothing is at the target yet; false, with the temporary file
  // kept for a later Commit or for removal, when something is there or the rename fails. Throws
  // IoError when the temporary file cannot be closed.
  bool CommitIfAbsent();

 private:
  // Closes the temporary file, ignoring errors, and removes it, unless that was done already.
  void Discard() noexcept;

  std::string target_;
  File file_;
  std::string tempPath_;
  bool tempPending_ = true;  // the temporary file still exists and is ours to remove
};

}  // namespace qvx::platform
