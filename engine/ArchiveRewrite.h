#pragma once
// One rewrite of an archive. The new archive is written under a temporary name ("QVX...") in the
// archive's own directory and takes the old one's place in a single rename once it is complete and
// flushed to the disk; the old file is never deleted first. Destroying the rewrite without a
// successful Commit removes the temporary file and leaves the archive byte for byte as it was.

#include <cstdint>
#include <functional>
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

  // Tells the caller how many bytes one piece of a copy added, once they are written.
  using CopyProgress = std::function<void(std::int64_t bytes)>;

  // Appends `size` bytes read from `source` at its current position, in pieces, and returns the
  // offset at which they start. Raises EArchiveError, with nothing written, when the archive would
  // pass its 32-bit size limit.
  std::int32_t Append(TStream& source, std::int64_t size, const CopyProgress& copied = {});

  // Appends an entry's block, read from `source` at the entry's Offset, and sets the Offset to
  // where the block now starts.
  void CopyBlock(TStream& source, TRegistryEntry& entry, const CopyProgress& copied = {});

  // What a commit put in place.
  struct Written {
    TArchiveTrailer trailer;
    std::int64_t size = 0;  // of the whole file
  };

  // Appends the entries' registry and the trailer, then puts the new file in place of the archive.
  Written Commit(const std::vector<TRegistryEntry>& entries, TFileCompressionLevel level);

 private:
  platform::AtomicFileWriter writer_;
  TFileStream stream_;
};

}  // namespace qvx
