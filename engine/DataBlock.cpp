#include "engine/DataBlock.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "compress/WholeBuffer.h"
#include "engine/ArchiveError.h"
#include "engine/BufferRecycler.h"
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

// Buffers of pieces kept for the next pieces: enough for those in flight on a small machine.
constexpr std::size_t kKeptBuffers = 2;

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
  BufferRecycler inputs(kKeptBuffers);
  BufferRecycler outputs(kKeptBuffers);
  const auto prepare = [&](std::size_t index,
                           const OrderedWorkPool<DeflatedPiece>::Reserve& reserve) {
    const std::int64_t start = static_cast<std::int64_t>(index) * pieceSize;
    const std::int64_t length = lengthOf(index);
    const std::int64_t history =
        deflating ? std::min(start, static_cast<std::int64_t>(kDeflateHistorySize)) : 0;
    reserve(2 * (history + length));
    std::vector<std::uint8_t> input = inputs.Take();
    input.resize(static_cast<std::size_t>(history + length));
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
    DeflatedPiece deflated = DeflatePiece(all.first(static_cast<std::size_t>(history)),
                                          all.subspan(static_cast<std::size_t>(history)), level,
                                          index + 1 == count, outputs.Take());
    inputs.Give(std::move(input));
    return deflated;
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
    DeflatedPiece piece = pool.Take();
    const std::int64_t length = lengthOf(index);
    appended.crc = CombineCrc32(appended.crc, piece.crc, length);
    adler = CombineAdler32(adler, piece.adler, length);
    // Every piece adds bytes: once the stream cannot end shorter than the source, it is not used.
    if (deflating &&
        appended.packed + static_cast<std::int64_t>(piece.bytes.size()) + kTrailerSize >= size) {
      return std::nullopt;
    }
    append(piece.bytes);
    (deflating ? outputs : inputs).Give(std::move(piece.bytes));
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

namespace {

// The compressed bytes in which each part of a large deflated block begins; a part runs from the
// first piece end mark that ends in its stretch to the first one that ends in the next stretch.
constexpr std::int64_t kInflateStretch = std::int64_t{512} << 10;
// How far past the start of a stretch its first mark is looked for.
constexpr std::int64_t kMarkSearchLimit = std::int64_t{8} << 20;
// The most one part may inflate to; a part that gives more is inflated in order instead.
constexpr std::size_t kMostPartOutput = std::size_t{16} << 20;
// Memory that parts being inflated and waiting to be written may take at once.
constexpr std::int64_t kInflateBudget = std::int64_t{16} << 20;

// One part of a deflated block, inflated on its own.
struct InflatedPart {
  bool usable = false;     // it begins and ends where a piece ends, and inflated on its own
  std::int64_t start = 0;  // where it begins and ends in the archive
  std::int64_t stop = 0;
  InflatedPiece piece;
};

// Finds and inflates the parts of a deflated block's stream that lies in [begin, end) of the
// archive, the archive read under `reading`.
class PartReader {
 public:
  // `compressed` and `inflated` keep the buffers of each kind for the next parts.
  PartReader(TStream& archive, std::mutex& reading, BufferRecycler& compressed,
             BufferRecycler& inflated, std::int64_t begin, std::int64_t end)
      : archive_(archive),
        reading_(reading),
        compressed_(compressed),
        inflated_(inflated),
        begin_(begin),
        end_(end) {}

  std::size_t Count() const {
    return static_cast<std::size_t>((end_ - begin_ + kInflateStretch - 1) / kInflateStretch);
  }

  InflatedPart Read(std::size_t index, const std::function<void(std::int64_t)>& reserve) {
    InflatedPart part;
    const std::int64_t stretch = begin_ + static_cast<std::int64_t>(index) * kInflateStretch;
    const std::int64_t next = stretch + kInflateStretch;
    Bytes bytes{std::max(begin_, stretch - 4), compressed_.Take()};
    const std::optional<std::int64_t> start =
        index == 0 ? std::optional(begin_) : MarkEndingFrom(stretch, bytes, reserve);
    const std::optional<std::int64_t> stop =
        next >= end_ ? std::optional(end_) : MarkEndingFrom(next, bytes, reserve);
    if (start && stop) {
      part.start = *start;
      part.stop = *stop;
      // A part that runs to the end of the block may end past what the search for marks read.
      ReadUpTo(part.stop, bytes, reserve);
      std::optional<InflatedPiece> piece;
      if (part.start < part.stop) {
        piece = InflatePiece(std::span(bytes.data)
                                 .subspan(static_cast<std::size_t>(part.start - bytes.from),
                                          static_cast<std::size_t>(part.stop - part.start)),
                             kMostPartOutput, reserve, inflated_.Take());
      }
      part.usable = part.start == part.stop || piece.has_value();
      if (piece) part.piece = std::move(*piece);
    }
    compressed_.Give(std::move(bytes.data));
    return part;
  }

 private:
  // Bytes of the archive from `from` on.
  struct Bytes {
    std::int64_t from;
    std::vector<std::uint8_t> data;
  };

  // The archive's bytes up to `upTo` (at most the end of the block) appended to `bytes`.
  void ReadUpTo(std::int64_t upTo, Bytes& bytes, const std::function<void(std::int64_t)>& reserve) {
    const std::int64_t have = bytes.from + static_cast<std::int64_t>(bytes.data.size());
    upTo = std::min(upTo, end_);
    if (upTo <= have) return;
    reserve(upTo - have);
    bytes.data.resize(static_cast<std::size_t>(upTo - bytes.from));
    const std::lock_guard lock(reading_);
    archive_.SetPosition(have);
    archive_.ReadBuffer(bytes.data.data() + (have - bytes.from), upTo - have);
  }

  // Where the first piece end mark that ends at `from` or later ends, looked for up to
  // kMarkSearchLimit past `from`.
  std::optional<std::int64_t> MarkEndingFrom(std::int64_t from, Bytes& bytes,
                                             const std::function<void(std::int64_t)>& reserve) {
    const std::string_view mark(reinterpret_cast<const char*>(kPieceEndMark.data()),
                                kPieceEndMark.size());
    std::int64_t searched = from - static_cast<std::int64_t>(mark.size());
    while (searched < std::min(end_, from + kMarkSearchLimit)) {
      ReadUpTo(searched + kInflateStretch, bytes, reserve);
      const std::string_view text(reinterpret_cast<const char*>(bytes.data.data()),
                                  bytes.data.size());
      const std::size_t found = text.find(mark, static_cast<std::size_t>(searched - bytes.from));
      if (found != std::string_view::npos) {
        return bytes.from + static_cast<std::int64_t>(found + mark.size());
      }
      const std::int64_t have = bytes.from + static_cast<std::int64_t>(bytes.data.size());
      if (have >= end_) break;
      searched = have - static_cast<std::int64_t>(mark.size()) + 1;
    }
    return std::nullopt;
  }

  TStream& archive_;
  std::mutex& reading_;
  BufferRecycler& compressed_;
  BufferRecycler& inflated_;
  const std::int64_t begin_;
  const std::int64_t end_;
};

// Whether two bytes open a zlib stream of deflate data without a preset dictionary.
bool IsPlainZlibHeader(std::uint8_t method, std::uint8_t flags) {
  constexpr std::uint8_t kDeflate = 8;
  constexpr std::uint8_t kPresetDictionary = 0x20;
  return (method & 0x0F) == kDeflate && (method >> 4) <= 7 && (method * 256u + flags) % 31 == 0 &&
         (flags & kPresetDictionary) == 0;
}

// Inflates a large deflated block on several threads where its stream is made of pieces
// (DeflatePiece.h): the stream is cut at piece end marks, each part inflated on its own, and a part
// is used only when the one before it ended exactly where it begins, so the output is what
// inflating the stream from its start gives. From the first part that cannot be used on, the rest
// is inflated in order, as any stream is. Writes exactly Size bytes and returns their CRC-32, or
// raises as ReadDataBlock does; returns nothing, with nothing read, when the block's stream does
// not begin with a plain zlib header within the archive.
std::optional<std::uint32_t> ReadPiecedBlock(TStream& archive, const TRegistryEntry& entry,
                                             TStream& output, const ByteProgress& progress,
                                             unsigned threads) {
  const std::int64_t size = entry.Size();
  const std::int64_t offset = entry.Offset();
  const std::int64_t packed = entry.PackedSize();
  if (offset < 0 || packed <= 2 || packed > archive.Size() - offset) return std::nullopt;
  std::array<std::uint8_t, 2> header{};
  archive.SetPosition(offset);
  archive.ReadBuffer(header.data(), 2);
  if (!IsPlainZlibHeader(header[0], header[1])) return std::nullopt;

  std::int64_t written = 0;
  std::uint32_t crc = 0;
  std::uint32_t adler = 1;
  std::vector<std::uint8_t> history;  // the last output, up to a window's worth
  const auto write = [&](std::span<const std::uint8_t> bytes) {
    bytes = bytes.first(static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), size - written)));
    // In slices that stay in the cache between checksumming and writing.
    for (std::size_t at = 0; at < bytes.size(); at += kCopyChunkSize) {
      const std::span<const std::uint8_t> slice =
          bytes.subspan(at, std::min<std::size_t>(kCopyChunkSize, bytes.size() - at));
      crc = Crc32Update(crc, slice.data(), slice.size());
      adler = Adler32Update(adler, slice.data(), slice.size());
      output.WriteBuffer(slice.data(), static_cast<std::int64_t>(slice.size()));
    }
    written += static_cast<std::int64_t>(bytes.size());
    const std::size_t kept =
        std::min(history.size(), kDeflateHistorySize - std::min(bytes.size(), kDeflateHistorySize));
    history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(kept));
    const std::span<const std::uint8_t> tail =
        bytes.last(std::min(bytes.size(), kDeflateHistorySize));
    history.insert(history.end(), tail.begin(), tail.end());
    if (progress) progress(written);
  };

  std::int64_t next = offset + 2;  // where the next part must begin
  bool ended = false;
  // Where the stream's trailer begins, when its deflate data was seen to end right after the
  // contents.
  std::optional<std::int64_t> trailer;
  {
    std::mutex reading;
    BufferRecycler compressed(kKeptBuffers);
    BufferRecycler inflated(kKeptBuffers);
    PartReader parts(archive, reading, compressed, inflated, next, offset + packed);
    OrderedWorkPool<InflatedPart> pool(
        parts.Count(), threads == 0 ? WorkersPerCore() : threads, kInflateBudget,
        [&parts](std::size_t index, const auto& reserve) { return parts.Read(index, reserve); });
    for (std::size_t index = 0; index < parts.Count() && written < size && !ended; ++index) {
      InflatedPart part = pool.Take();
      if (!part.usable || part.start != next) break;
      const bool whole = written + static_cast<std::int64_t>(part.piece.bytes.size()) <= size;
      if (!part.piece.bytes.empty()) write(part.piece.bytes);
      inflated.Give(std::move(part.piece.bytes));
      next = part.stop;
      ended = part.piece.last;
      if (ended && whole && written == size) {
        trailer = part.start + static_cast<std::int64_t>(part.piece.consumed);
      }
      // A part cut short at the contents' end leaves the rest of the stream unread.
      if (!whole) next = -1;
    }
  }
  if (ended && written < size) throw EDecompressionError(kZlibErrorText);
  if (!ended && next >= 0) {
    // The rest did not come apart, or the contents ended where a part did: inflated in order from
    // the last place known to begin a block, up to the end of the contents and as far beyond as
    // the stream goes without producing more.
    archive.SetPosition(next);
    trailer = InflateContinuation(archive, history, size - written, write);
  }
  // A stream seen to end with the contents must close with their checksum.
  if (trailer && *trailer + 4 <= archive.Size()) {
    std::array<std::uint8_t, 4> stored{};
    archive.SetPosition(*trailer);
    archive.ReadBuffer(stored.data(), 4);
    if (stored != ZlibStreamTrailer(adler)) throw EDecompressionError(kZlibErrorText);
  }
  return crc;
}

}  // namespace

std::uint32_t ReadDataBlock(TStream& archive, const TRegistryEntry& entry, TStream& output,
                            const ByteProgress& progress, unsigned threads) {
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
  } else if (std::optional<std::uint32_t> pieced =
                 size > kInMemoryDeflateLimit
                     ? ReadPiecedBlock(archive, entry, output, progress, threads)
                     : std::nullopt) {
    crc = *pieced;
  } else {
    archive.SetPosition(entry.Offset());
    TDecompressionStream inflater(archive);
    drain(inflater);
  }
  return crc;
}

}  // namespace qvx
