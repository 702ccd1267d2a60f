#pragma once
// One rewrite of an archive. The new archive is written under a temporary name ("QVX...") in the
// archive's own directory and takes the old one's place in a single rename once it is complete and
// flushed to the disk; the old file is never deleted first. Destroying the rewrite without a
// successful Commit removes the temporary file and leaves the archive byte for byte as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveFormat.h"
#include "platform/File.h"
#include "platform/TempFile.h"

namespace qvx {

class ArchiveRewrite {
 public:
  explicit ArchiveRewrite(const std::string& archiveName);
  ArchiveRewrite(const ArchiveRewrite&) = delete;
  ArchiveRewrite& operator=(const ArchiveRewrite&) = delete;

  // The new archive's data area, written from offset 0. What is written here directly is not
  // followed by the checksum of the new file, which is then read back at the commit.
  TStream& output() {
    crc_.reset();
    return stream_;
  }

  // Tells the caller how many bytes one piece of a copy added, once they are written.
  using CopyProgress = std::function<void(std::int64_t bytes)>;

  // Appends `size` bytes of the file `source` from `offset` on, in pieces, and returns the offset
  // at which they start in the new archive. Raises EArchiveError, with nothing written, when the
  // archive would pass its 32-bit size limit, and EStreamError when the source ends too early.
  // `crc`, when known, is the CRC-32 of the bytes copied: the new archive's checksum then needs no
  // second look at them.
  std::int32_t Append(platform::File& source, std::int64_t offset, std::int64_t size,
                      const CopyProgress& copied = {}, std::optional<std::uint32_t> crc = {});

  // Appends bytes held in memory and returns the offset at which they start; the same limit.
  std::int32_t Append(std::span<const std::uint8_t> bytes);

  // Appends an entry's block, read from `source` at the entry's Offset, and sets the Offset to
  // where the block now starts.
  void CopyBlock(platform::File& source, TRegistryEntry& entry, const CopyProgress& copied = {});

  // What a commit put in place.
  struct Written {
    TArchiveTrailer trailer;
    std::int64_t size = 0;  // of the whole file
    // The CRC-32 of the data area, when it was known without reading the new file back.
    std::optional<std::uint32_t> dataAreaCrc;
  };

  // Appends the entries' registry and the trailer, then puts the new file in place of the archive.
  Written Commit(const std::vector<TRegistryEntry>& entries, TFileCompressionLevel level);

 private:
  // The offset of the end of the new archive, where `size` more bytes are to go; raises
  // EArchiveError when they would pass the archive's size limit.
  std::int64_t EndBefore(std::int64_t size);

  // Asks the system to start writing what has piled up since the last request, once it is enough to
  // be worth it, so the flush before the commit finds most of the file on the disk already.
  void StartWriteback();

  platform::AtomicFileWriter writer_;
  TFileStream stream_;
  // The CRC-32 of everything written so far, while it is known: bytes copied without a known
  // checksum leave it unknown.
  std::optional<std::uint32_t> crc_ = 0;
  std::int64_t writebackFrom_ = 0;  // where the bytes not yet passed to the disk begin
};

}  // namespace qvx
