#include "engine/DataBlock.h"

#include <algorithm>
#include <vector>

#include "engine/ArchiveError.h"
#include "engine/Crc32.h"

namespace qvx {

namespace {
constexpr std::int64_t kCopyChunkSize = 256 * 1024;
}  // namespace

void WriteDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level, TStream& holder,
                    TRegistryEntry& entry, const ByteProgress& progress) {
  const std::int64_t size = source.Size();
  const std::int64_t offset = archive.Seek(0, SeekOrigin::End);
  if (size > kMaxArchiveSize || offset + size > kMaxArchiveSize)
    throw EArchiveError(texts::kArchiveTooLarge);

  // One pass over the source computes the checksum and feeds the deflater.
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min(std::max(size, std::int64_t{1}), kCopyChunkSize)));
  std::uint32_t crc = 0;
  source.SetPosition(0);
  {
    TCompressionStream deflater(level, holder);
    for (std::int64_t left = size; left > 0;) {
      const std::int64_t piece = std::min(left, static_cast<std::int64_t>(chunk.size()));
      source.ReadBuffer(chunk.data(), piece);
      crc = Crc32Update(crc, chunk.data(), static_cast<std::size_t>(piece));
      deflater.WriteBuffer(chunk.data(), piece);
      left -= piece;
      if (progress) progress(size - left);
    }
    deflater.Finish();
  }

  const std::int64_t packed = holder.Size();
  const bool deflated = packed < size;
  TStream& block = deflated ? holder : source;
  block.SetPosition(0);
  archive.CopyFrom(block, deflated ? packed : size);

  entry.SetSize(static_cast<std::int32_t>(size));
  entry.SetPackedSize(static_cast<std::int32_t>(deflated ? packed : size));
  entry.SetOffset(static_cast<std::int32_t>(offset));
  entry.SetCrc(crc);
  entry.SetStored(deflated ? 0 : 1);
  entry.SetLevel(deflated ? static_cast<std::uint8_t>(level) : 0);
}

std::uint32_t ReadDataBlock(TStream& archive, const TRegistryEntry& entry, TStream& output,
                            const ByteProgress& progress) {
  archive.SetPosition(entry.Offset());
  std::int64_t left = entry.Size();
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min(std::max(left, std::int64_t{1}), kCopyChunkSize)));
  std::uint32_t crc = 0;
  auto drain = [&](TStream& from) {
    while (left > 0) {
      const std::int64_t piece = std::min(left, static_cast<std::int64_t>(chunk.size()));
      const std::int64_t got = from.Read(chunk.data(), piece);
      if (got < piece) {
        if (entry.Stored() == 1) throw EStreamError("Stream read error");
        throw EDecompressionError(kZlibErrorText);
      }
      crc = Crc32Update(crc, chunk.data(), static_cast<std::size_t>(got));
      output.WriteBuffer(chunk.data(), got);
      left -= got;
      if (progress) progress(entry.Size() - left);
    }
  };
  if (entry.Stored() == 1) {
    drain(archive);
  } else {
    TDecompressionStream inflater(archive);
    drain(inflater);
  }
  return crc;
}

}  // namespace qvx
