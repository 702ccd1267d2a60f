/*
 * Builds the new archive for one ArchiveRewrite by appending to the end of the temporary file
 * through stream_, checking each append against kMaxArchiveSize before anything is written. While
 * every appended piece has a known checksum, crc_ is carried along as the CRC-32 of the data area.
 * Each append that grows the file by 8 MiB or more since the last request asks the system to start
 * writing. Commit then writes the registry and trailer and hands the file to the atomic writer.
 */
#include "engine/ArchiveRewrite.h"

#include <algorithm>

#include "compress/DeflatePiece.h"
#include "compress/WholeBuffer.h"
#include "engine/ArchiveError.h"

namespace qvx {

ArchiveRewrite::ArchiveRewrite(const std::string& archiveName)
    : writer_(archiveName), stream_(writer_.file()) {}

std::int64_t ArchiveRewrite::EndBefore(std::int64_t size) {
  const std::int64_t offset = stream_.Seek(0, SeekOrigin::End);
  // A negative size counts as zero, so only the current length is then checked.
  if (offset + std::max<std::int64_t>(size, 0) > kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }
  return offset;
}

std::int32_t ArchiveRewrite::Append(std::span<const std::uint8_t> bytes) {
  const std::int64_t offset = EndBefore(static_cast<std::int64_t>(bytes.size()));
  stream_.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  if (crc_) crc_ = Crc32Update(*crc_, bytes.data(), bytes.size());
  StartWriteback();
  // The offset fits the 32-bit result because EndBefore refused any end past kMaxArchiveSize.
  return static_cast<std::int32_t>(offset);
}

std::int32_t ArchiveRewrite::Append(platform::File& source, std::int64_t offset, std::int64_t size,
                                    const CopyProgress& copied, std::optional<std::uint32_t> crc) {
  // Long copies go in pieces, so a progress handler hears of them and may cancel in between.
  constexpr std::int64_t kPiece = 4 * 1024 * 1024;
  const std::int64_t start = EndBefore(size);
  source.Seek(offset, platform::SeekOrigin::Begin);
  for (std::int64_t left = size; left > 0;) {
    const std::int64_t piece = std::min(left, kPiece);
    if (stream_.file().CopyFrom(source, piece) != piece) throw EStreamError("Stream read error");
    left -= piece;
    StartWriteback();
    if (copied) copied(piece);
  }
  // An empty copy leaves crc_ as it was; otherwise the combined checksum survives only when both
  // the running and the copied one are known, and one unknown copy leaves crc_ unknown up to the
  // commit.
  if (size > 0) crc_ = crc && crc_ ? std::optional(CombineCrc32(*crc_, *crc, size)) : std::nullopt;
  return static_cast<std::int32_t>(start);
}

void ArchiveRewrite::StartWriteback() {
  constexpr std::int64_t kWritebackStep = 8 * 1024 * 1024;
  const std::int64_t end = stream_.Position();
  // Less than 8 MiB since the last request: nothing is asked yet.
  if (end - writebackFrom_ < kWritebackStep) return;
  stream_.file().StartWriteback(writebackFrom_, end - writebackFrom_);
  writebackFrom_ = end;
}

void ArchiveRewrite::CopyBlock(platform::File& source, TRegistryEntry& entry,
                               const CopyProgress& copied) {
  entry.SetOffset(Append(source, entry.Offset(), entry.PackedSize(), copied));
}

ArchiveRewrite::Written ArchiveRewrite::Commit(const std::vector<TRegistryEntry>& entries,
                                               TFileCompressionLevel level) {
  Written written;
  // Taken before WriteRegistry, so it covers the data area only, not the registry or trailer.
  written.dataAreaCrc = crc_;
  written.trailer = WriteRegistry(stream_, entries, level, crc_);
  written.size = stream_.Size();
  writer_.Commit();
  return written;
}

}  // namespace qvx
