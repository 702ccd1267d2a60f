#pragma once
// One zlib stream made of pieces deflated independently of each other, so that several threads can
// deflate one large input side by side and the pieces can be written out one after the other as
// they come. Every piece but the last ends on a byte boundary after an empty non-final stored block
// (the mark a sync flush leaves), so the next piece's deflate data follows it directly; the last
// piece ends the deflate data. Header, pieces in order and trailer form one ordinary zlib stream
// that any zlib reader takes. The bytes depend only on the input, the level and where it is cut.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"

namespace qvx {

// Where a large input is cut into pieces. Fixed, never derived from the number of threads, so the
// stream is the same whatever that number.
inline constexpr std::size_t kDeflatePieceSize = std::size_t{2} << 20;

// The input just before a piece that its deflating may refer back to (deflate's window).
inline constexpr std::size_t kDeflateHistorySize = 32768;

struct DeflatedPiece {
  std::vector<std::uint8_t> bytes;  // the piece's raw deflate data
  std::uint32_t crc = 0;            // CRC-32 of the piece's input
  std::uint32_t adler = 1;          // Adler-32 of the piece's input
};

// Deflates one piece at `level` (not fcNone, whose data is kept verbatim). `history` is the input
// that precedes the piece (at most kDeflateHistorySize bytes, empty for the first piece); a
// deflater that can prime its window with it does. `last` says whether the piece ends the input.
// Raises ECompressionError when the deflater fails. The result's bytes take the place of `space`,
// whose room is used when it has enough.
DeflatedPiece DeflatePiece(std::span<const std::uint8_t> history,
                           std::span<const std::uint8_t> piece, TFileCompressionLevel level,
                           bool last, std::vector<std::uint8_t> space = {});

// The bytes that end every piece but the last: the length and complement of an empty stored block.
inline constexpr std::array<std::uint8_t, 4> kPieceEndMark = {0x00, 0x00, 0xFF, 0xFF};

// What the raw deflate data of one piece inflates to, on its own.
struct InflatedPiece {
  std::vector<std::uint8_t> bytes;
  bool last = false;  // the piece holds the deflate data's last block
  // With `last`: how many bytes of the data the deflate data takes; the stream's trailer follows.
  std::size_t consumed = 0;
};

// Inflates raw deflate data that begins with a block, refers to nothing before it, and either ends
// exactly at the end of a block that is not the last, or holds the last block (what follows that
// is not read). Nothing when the data is anything else, or would inflate to more than `most` bytes.
// `reserve` hears of output space before it is taken, in steps. The output takes the place of
// `space`, whose room is used as far as it goes.
std::optional<InflatedPiece> InflatePiece(std::span<const std::uint8_t> deflated, std::size_t most,
                                          const std::function<void(std::int64_t bytes)>& reserve,
                                          std::vector<std::uint8_t> space = {});

// Inflates raw deflate data read from `source` at its position, which begins with a block and may
// refer to the `history` that its output continues, handing exactly `count` bytes to `consume` in
// pieces, then goes on as far as it can without producing more. Raises EDecompressionError when the
// data ends or is damaged before. Returns where the stream's trailer begins in the source when the
// deflate data was seen to end right after those bytes; nothing otherwise.
std::optional<std::int64_t> InflateContinuation(
    TStream& source, std::span<const std::uint8_t> history, std::int64_t count,
    const std::function<void(std::span<const std::uint8_t>)>& consume);

// The two bytes that open a zlib stream deflated at `level`, as zlib writes them.
std::array<std::uint8_t, 2> ZlibStreamHeader(TFileCompressionLevel level);

// The four bytes that close a zlib stream: the Adler-32 of its whole input, most significant first.
std::array<std::uint8_t, 4> ZlibStreamTrailer(std::uint32_t adler);

// The checksums of two inputs one after the other, from those of each and the second one's length.
std::uint32_t CombineCrc32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);
std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);

}  // namespace qvx
