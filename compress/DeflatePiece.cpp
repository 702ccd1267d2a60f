#include "compress/DeflatePiece.h"

#include <zlib.h>

namespace qvx {

std::array<std::uint8_t, 2> ZlibStreamHeader(TFileCompressionLevel level) {
  // Deflate with a 32 KiB window, then the level class zlib records for the level (0 fastest, 2
  // default, 3 best) and the check bits that make the pair a multiple of 31.
  constexpr std::uint8_t kMethod = 0x78;
  unsigned levelClass = 0;
  if (level == fcDefault) levelClass = 2;
  if (level == fcMaximum) levelClass = 3;
  unsigned flags = levelClass << 6;
  flags += (31 - (kMethod * 256u + flags) % 31) % 31;
  return {kMethod, static_cast<std::uint8_t>(flags)};
}

std::array<std::uint8_t, 4> ZlibStreamTrailer(std::uint32_t adler) {
  return {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
          static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
}

std::uint32_t CombineCrc32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength) {
  return static_cast<std::uint32_t>(
      crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, std::int64_t secondLength) {
  return static_cast<std::uint32_t>(
      adler32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace qvx
