#include "engine/DataBlock.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "compress/WholeBuffer.h"
#include "engine/ArchiveError.h"
#include "engine/Crc32.h"
#include "engine/OrderedWorkPool.h"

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
// and checksums them. Returns the CRC-32.
template <typename Place>
std::uint32_t ReadSource(TStream& source, std::int64_t size, Place&& place,
                         const ByteProgress& progress) {
  std::uint32_t crc = 0;
  source.SetPosition(0);
  for (std::int64_t done = 0; done < size;) {
    const std::span<std::uint8_t> piece = place(done, std::min(size - done, kCopyChunkSize));
    source.ReadBuffer(piece.data(), static_cast<std::int64_t>(piece.size()));
    crc = Crc32Update(crc, piece.data(), piece.size());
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
  const std::uint32_t crc = ReadSource(source, size, place, progress);
  std::vector<std::uint8_t> packed(contents.empty() ? 0 : contents.size() - 1);
  const std::optional<std::size_t> length = DeflateWhole(contents, level, packed);
  SetBlockFields(entry, size, static_cast<std::int64_t>(length.value_or(0)), crc,
                 length.has_value(), level);
  if (!length) return contents;
  packed.resize(*length);
  return packed;
}

namespace {

// Memory that pieces being deflated and waiting to be appended may take at once: room for three
// pieces with their deflated forms, enough to keep the threads of a small machine busy.
constexpr std::int64_t kPieceBudget =
    std::int64_t{3} * 2 * (kDeflatePieceSize + kDeflateHistorySize);

struct AppendedPieces {
  std::int64_t packed = 0;  // bytes appended
  std::uint32_t crc = 0;    // of the whole source
};

// Appends the source as pieces: deflated as one zlib stream when `deflating`, else verbatim.
// Returns nothing, as soon as that is certain, when the deflated stream would not be smaller than
// the source; what was appended of it then stays for the caller to cut off. Raises EArchiveError
// when the archive, now `offset` bytes long, would pass its size limit.
std::optional<AppendedPieces> AppendPieces(TStream& archive, std::int64_t offset, TStream& source,
                                           std::int64_t size, TFileCompressionLevel level,
                                           bool deflating, const PieceWork& work,
                                           const ByteProgress& progress) {
  const auto pieceSize = static_cast<std::int64_t>(std::max<std::size_t>(work.pieceSize, 1));
  // Even an empty source is one piece: a zlib stream needs its last block.
  const auto count =
      static_cast<std::size_t>(std::max<std::int64_t>((size + pieceSize - 1) / pieceSize, 1));
  const auto lengthOf = [&](std::size_t index) {
    return std::min(pieceSize, size - static_cast<std::int64_t>(index) * pieceSize);
  };
  std::mutex reading;
  const auto prepare = [&](std::size_t index,
                           const OrderedWorkPool<DeflatedPiece>::Reserve& reserve) {
    const std::int64_t start = static_cast<std::int64_t>(index) * pieceSize;
    const std::int64_t length = lengthOf(index);
    const std::int64_t history =
        deflating ? std::min(start, static_cast<std::int64_t>(kDeflateHistorySize)) : 0;
    reserve(2 * (history + length));
    std::vector<std::uint8_t> input(static_cast<std::size_t>(history + length));
    {
      const std::lock_guard lock(reading);
      source.SetPosition(start - history);
      source.ReadBuffer(input.data(), history + length);
    }
    if (!deflating) {
      DeflatedPiece verbatim;
      verbatim.crc = Crc32Update(0, input.data(), input.size());
      verbatim.bytes = std::move(input);
      return verbatim;
    }
    const std::span<const std::uint8_t> all(input);
    return DeflatePiece(all.first(static_cast<std::size_t>(history)),
                        all.subspan(static_cast<std::size_t>(history)), level, index + 1 == count);
  };
  OrderedWorkPool<DeflatedPiece> pool(count, work.threads == 0 ? WorkersPerCore() : work.threads,
                                      kPieceBudget, prepare);

  AppendedPieces appended;
  std::uint32_t adler = 1;
  const auto append = [&](std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::int64_t>(bytes.size());
    if (offset + appended.packed + length > kMaxArchiveSize) {
      throw EArchiveError(texts::kArchiveTooLarge);
    }
    archive.WriteBuffer(bytes.data(), length);
    appended.packed += length;
  };
  constexpr std::int64_t kTrailerSize = 4;
  if (deflating) append(ZlibStreamHeader(level));
  std::int64_t done = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const DeflatedPiece piece = pool.Take();
    const std::int64_t length = lengthOf(index);
    appended.crc = CombineCrc32(appended.crc, piece.crc, length);
    adler = CombineAdler32(adler, piece.adler, length);
    // Every piece adds bytes: once the stream cannot end shorter than the source, it is not used.
    if (deflating &&
        appended.packed + static_cast<std::int64_t>(piece.bytes.size()) + kTrailerSize >= size) {
      return std::nullopt;
    }
    append(piece.bytes);
    done += length;
    if (progress) progress(done);
  }
  if (deflating) append(ZlibStreamTrailer(adler));
  return appended;
}

}  // namespace

void WritePiecedDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level,
                          TRegistryEntry& entry, const ByteProgress& progress,
                          const PieceWork& work) {
  const std::int64_t size = source.Size();
  if (size > kMaxArchiveSize) throw EArchiveError(texts::kArchiveTooLarge);
  const std::int64_t offset = archive.Seek(0, SeekOrigin::End);
  try {
    const bool deflating = level != fcNone;
    std::optional<AppendedPieces> appended =
        AppendPieces(archive, offset, source, size, level, deflating, work, progress);
    if (!deflating || !appended) {
      // Not smaller deflated: the source itself, read again.
      archive.SetSize(offset);
      archive.Seek(0, SeekOrigin::End);
      appended = AppendPieces(archive, offset, source, size, level, false, work,
                              deflating ? ByteProgress() : progress);
    }
    SetBlockFields(entry, size, appended->packed, appended->crc,
                   deflating && appended->packed < size, level);
  } catch (...) {
    // Nothing of the block stays; should the cut fail too, the bytes lie unused in the data area.
    try {
      archive.SetSize(offset);
    } catch (...) {
    }
    throw;
  }
  entry.SetOffset(static_cast<std::int32_t>(offset));
}

void WriteDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level,
                    TRegistryEntry& entry, const ByteProgress& progress, const PieceWork& work) {
  if (source.Size() > kInMemoryDeflateLimit) {
    WritePiecedDataBlock(archive, source, level, entry, progress, work);
    return;
  }
  const std::int64_t offset = archive.Seek(0, SeekOrigin::End);
  const std::vector<std::uint8_t> block = HoldDataBlock(source, level, entry, progress);
  if (offset + static_cast<std::int64_t>(block.size()) > kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }
  entry.SetOffset(static_cast<std::int32_t>(offset));
  archive.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
}

std::optional<HeldContents> HoldBlockContents(TStream& archive, const TRegistryEntry& entry) {
  // Anything unusual about the block goes to the streaming reader, which tells a damaged block from
  // a merely unusual one and holds only what the block really gives.
  const std::int64_t size = entry.Size();
  const bool stored = entry.Stored() == 1;
  const std::int64_t packed = stored ? size : entry.PackedSize();
  if (size < 0 || size > kInMemoryDeflateLimit || entry.Offset() < 0 || packed > 2 * size + 64 ||
      packed > archive.Size() - entry.Offset() ||
      (!stored && (packed <= 0 || size > packed * kMaxInflateRatio))) {
    return std::nullopt;
  }
  HeldContents held;
  held.bytes.resize(static_cast<std::size_t>(size));
  archive.SetPosition(entry.Offset());
  if (stored) {
    archive.ReadBuffer(held.bytes.data(), size);
  } else {
    std::vector<std::uint8_t> deflated(static_cast<std::size_t>(packed));
    archive.ReadBuffer(deflated.data(), packed);
    if (!InflateWhole(deflated, held.bytes)) return std::nullopt;
  }
  held.crc = Crc32Update(0, held.bytes.data(), held.bytes.size());
  return held;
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
  if (std::optional<HeldContents> held = HoldBlockContents(archive, entry)) {
    output.WriteBuffer(held->bytes.data(), size);
    if (progress) progress(size);
    return held->crc;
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
