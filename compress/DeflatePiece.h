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
#include <span>
#include <vector>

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
// Raises ECompressionError when the deflater fails.
DeflatedPiece DeflatePiece(std::span<const std::uint8_t> history,
                           std::span<const std::uint8_t> piece, TFileCompressionLevel level,
                           bool last);

// The two bytes that open a zlib stream deflated at `level`, as zlib writes them.
std::array<std::uint8_t, 2> ZlibStreamHeader(TFileCompressionLevel level);

// The four bytes that close a zlib stream: the Adler-32 of its whole input, most significant first.
std::array<std::uint8_t, 4> ZlibStreamTrailer(std::uint32_t adler);

// The checksums of two inputs one after the other, from those of each and the second one's length.
std::uint32_t CombineCrc32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);
std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);

}  // namespace qvx
