#include "engine/DataBlock.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "compress/WholeBuffer.h"
#include "engine/ArchiveError.h"
#include "engine/Crc32.h"

namespace qvx {

namespace {
constexpr std::int64_t kCopyChunkSize = 256 * 1024;
}  // namespace

namespace {

void SetBlockFields(TRegistryEntry& entry, std::int64_t size, std::int64_t packed,
                    std::uint32_t crc, bool deflated, TFileCompressionLevel level) {
  entry.SetSize(static_cast<std::int32_t>(size));
  entry.SetPackedSize(static_cast<std::int32_t>(deflated ? packed : size));
  entry.SetCrc(crc);
  entry.SetStored(deflated ? 0 : 1);
  entry.SetLevel(deflated ? static_cast<std::uint8_t>(level) : 0);
}

// Reads the whole source from its start in pieces, each into the span that `place` gives for it,
// checksums them and hands each to `consume`. Returns the CRC-32.
template <typename Place, typename Consume>
std::uint32_t ReadSource(TStream& source, std::int64_t size, Place&& place, Consume&& consume,
                         const ByteProgress& progress) {
  std::uint32_t crc = 0;
  source.SetPosition(0);
  for (std::int64_t done = 0; done < size;) {
    const std::span<std::uint8_t> piece = place(done, std::min(size - done, kCopyChunkSize));
    source.ReadBuffer(piece.data(), static_cast<std::int64_t>(piece.size()));
    crc = Crc32Update(crc, piece.data(), piece.size());
    consume(piece);
    done += static_cast<std::int64_t>(piece.size());
    if (progress) progress(done);
  }
  return crc;
}

}  // namespace

std::vector<std::uint8_t> HoldDataBlock(TStream& source, TFileCompressionLevel level,
                                        TRegistryEntry& entry, const ByteProgress& progress) {
  // Read once, deflated in one call, and kept deflated only when that is shorter.
  const std::int64_t size = source.Size();
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(size));
  const auto place = [&contents](std::int64_t at, std::int64_t length) {
    return std::span(contents).subspan(static_cast<std::size_t>(at),
                                       static_cast<std::size_t>(length));
  };
  const std::uint32_t crc = ReadSource(
      source, size, place, [](auto) {}, progress);
  std::vector<std::uint8_t> packed(contents.empty() ? 0 : contents.size() - 1);
  const std::optional<std::size_t> length = DeflateWhole(contents, level, packed);
  SetBlockFields(entry, size, static_cast<std::int64_t>(length.value_or(0)), crc,
                 length.has_value(), level);
  if (!length) return contents;
  packed.resize(*length);
  return packed;
}

void WriteDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level, TStream& holder,
                    TRegistryEntry& entry, const ByteProgress& progress) {
  const std::int64_t size = source.Size();
  const std::int64_t offset = archive.Seek(0, SeekOrigin::End);
  if (size > kMaxArchiveSize || offset + size > kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }
  entry.SetOffset(static_cast<std::int32_t>(offset));

  if (size <= kInMemoryDeflateLimit) {
    const std::vector<std::uint8_t> block = HoldDataBlock(source, level, entry, progress);
    archive.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
    return;
  }

  // Too large to hold: deflated as a stream into the holder while the checksum is taken.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kCopyChunkSize));
  std::uint32_t crc = 0;
  {
    TCompressionStream deflater(level, holder);
    const auto place = [&chunk](std::int64_t, std::int64_t length) {
      return std::span(chunk).first(static_cast<std::size_t>(length));
    };
    crc = ReadSource(
        source, size, place,
        [&deflater](std::span<std::uint8_t> piece) {
          deflater.WriteBuffer(piece.data(), static_cast<std::int64_t>(piece.size()));
        },
        progress);
    deflater.Finish();
  }
  const std::int64_t packed = holder.Size();
  const bool deflated = packed < size;
  TStream& block = deflated ? holder : source;
  block.SetPosition(0);
  archive.CopyFrom(block, deflated ? packed : size);
  SetBlockFields(entry, size, packed, crc, deflated, level);
}

std::uint32_t ReadDataBlock(TStream& archive, const TRegistryEntry& entry, TStream& output,
                            const ByteProgress& progress) {
  const std::int64_t size = entry.Size();
  // A block that cannot give the entry's Size bytes is damaged: a verbatim one ends early, a
  // deflated one is no zlib stream of that length. A negative Size is never a block's length.
  const auto damaged = [&entry]() {
    if (entry.Stored() == 1) throw EStreamError("Stream read error");
    throw EDecompressionError(kZlibErrorText);
  };
  if (size < 0) damaged();
  // A deflated block that fits in memory, and whose packed bytes could give its Size, is inflated
  // in one call; anything unusual about it goes to the streaming reader below, which tells a
  // damaged block from a merely unusual one and holds only what the block really gives.
  if (entry.Stored() != 1 && size <= kInMemoryDeflateLimit && entry.Offset() >= 0 &&
      entry.PackedSize() > 0 && entry.PackedSize() <= archive.Size() - entry.Offset() &&
      size <= entry.PackedSize() * kMaxInflateRatio) {
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(entry.PackedSize()));
    std::vector<std::uint8_t> contents(static_cast<std::size_t>(size));
    archive.SetPosition(entry.Offset());
    archive.ReadBuffer(packed.data(), entry.PackedSize());
    if (InflateWhole(packed, contents)) {
      output.WriteBuffer(contents.data(), size);
      if (progress) progress(size);
      return Crc32Update(0, contents.data(), contents.size());
    }
  }

  archive.SetPosition(entry.Offset());
  std::int64_t left = size;
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::min(std::max(left, std::int64_t{1}), kCopyChunkSize)));
  std::uint32_t crc = 0;
  auto drain = [&](TStream& from) {
    while (left > 0) {
      const std::int64_t piece = std::min(left, static_cast<std::int64_t>(chunk.size()));
      const std::int64_t got = from.Read(chunk.data(), piece);
      if (got < piece) damaged();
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
