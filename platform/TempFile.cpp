/*
 * Replaces a file by writing the new content under a unique temporary name in the target's own
 * directory and then renaming it over the target, so readers see either the old or the whole new
 * file. The writer owns the temporary file until `tempPending_` is cleared by a successful rename.
 * Until then, any failure or the destructor calls Discard, which closes the file and deletes it.
 */
#include "platform/TempFile.h"

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {
namespace {

// The temporary file must sit in the target's directory so the rename stays within one file
// system; "C:\a\b.txt" gives "C:\a\", while a bare "b.txt" gives the current directory.
std::string DirectoryOfTarget(const std::string& target) {
  const std::string_view directory = DirectoryPart(target);
  return directory.empty() ? CurrentDirectory() : std::string(directory);
}

}  // namespace

std::string CreateTempFile(const std::string& directory, const std::string& prefix) {
  return CreateUniqueFile(directory.empty() ? TempDirectory() : directory, prefix).path();
}

AtomicFileWriter::AtomicFileWriter(const std::string& target)
    : target_(target),
      file_(CreateUniqueFile(DirectoryOfTarget(target), "QVX")),
      tempPath_(file_.path()) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

// The order is flush, close, rename: a failure at any of these steps discards the temporary file
// and rethrows, leaving the target as it was.
void AtomicFileWriter::Commit(Durability durability) {
  const bool flushed = durability == Durability::Flushed;
  try {
    if (flushed) file_.Sync();
    // A writer may have closed the file itself once it was complete.
    if (file_.IsOpen()) file_.Close();
    RenameFile(tempPath_, target_);
  } catch (...) {
    Discard();
    throw;
  }
  // Cleared before the directory flush, so a failing flush cannot make the destructor delete a
  // path that no longer belongs to the writer.
  tempPending_ = false;
  if (flushed) SyncDirectory(DirectoryOfTarget(target_));
}

bool AtomicFileWriter::CommitIfAbsent() {
  if (file_.IsOpen()) file_.Close();
  // On false, `tempPending_` stays set, so the destructor still removes the temporary file.
  if (!RenameIfAbsent(tempPath_, target_)) return false;
  tempPending_ = false;
  return true;
}

void AtomicFileWriter::Discard() noexcept {
  if (!tempPending_) return;
  tempPending_ = false;
  if (file_.IsOpen()) {
    try {
      file_.Close();
    } catch (const IoError&) {
      // The file is being thrown away; a failed close changes nothing.
    }
  }
  DeleteFile(tempPath_);
}

}  // namespace qvx::platform
