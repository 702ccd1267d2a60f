#include "engine/ArchiveRewrite.h"

#include <algorithm>

#include "engine/ArchiveError.h"

namespace qvx {

ArchiveRewrite::ArchiveRewrite(const std::string& archiveName)
    : writer_(archiveName), stream_(writer_.file()) {}

std::int32_t ArchiveRewrite::Append(TStream& source, std::int64_t size,
                                    const CopyProgress& copied) {
  // Long copies go in pieces, so a progress handler hears of them and may cancel in between.
  constexpr std::int64_t kPiece = 1024 * 1024;
  const std::int64_t offset = stream_.Seek(0, SeekOrigin::End);
  if (offset + std::max<std::int64_t>(size, 0) > kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }
  for (std::int64_t left = size; left > 0;) {
    const std::int64_t piece = std::min(left, kPiece);
    stream_.CopyFrom(source, piece);
    left -= piece;
    if (copied) copied(piece);
  }
  return static_cast<std::int32_t>(offset);
}

void ArchiveRewrite::CopyBlock(TStream& source, TRegistryEntry& entry, const CopyProgress& copied) {
  source.SetPosition(entry.Offset());
  entry.SetOffset(Append(source, entry.PackedSize(), copied));
}

ArchiveRewrite::Written ArchiveRewrite::Commit(const std::vector<TRegistryEntry>& entries,
                                               TFileCompressionLevel level) {
  Written written;
  written.trailer = WriteRegistry(stream_, entries, level);
  written.size = stream_.Size();
  writer_.Commit();
  return written;
}

}  // namespace qvx
