#pragma once
// One rewrite of an archive. The new archive is written under a temporary name ("QVX...") in the
// archive's own directory and takes the old one's place in a single rename once it is complete and
// flushed to the disk; the old file is never deleted first. Destroying the rewrite without a
// successful Commit removes the temporary file and leaves the archive byte for byte as it was.

#include <string>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveFormat.h"
#include "platform/TempFile.h"

namespace qvx {

class ArchiveRewrite {
 public:
  explicit ArchiveRewrite(const std::string& archiveName);
  ArchiveRewrite(const ArchiveRewrite&) = delete;
  ArchiveRewrite& operator=(const ArchiveRewrite&) = delete;

  // The new archive's data area, written from offset 0.
  TStream& output() { return stream_; }

  // Appends `count` bytes read from `source` at its current position (nothing when count is 0).
  void CopyFrom(TStream& source, std::int64_t count);

  // Appends the entries' registry and the trailer, then puts the new file in place of the archive.
  void Commit(const std::vector<TRegistryEntry>& entries, TFileCompressionLevel level);

 private:
  platform::AtomicFileWriter writer_;
  TFileStream stream_;
};

}  // namespace qvx
