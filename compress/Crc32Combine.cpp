/*
 * Joins the CRC-32s of two consecutive inputs into one, given the second's length, through zlib.
 */
#include <zlib.h>

#include "compress/WholeBuffer.h"

namespace qvx {

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength) {
  return static_cast<std::uint32_t>(
      crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace qvx
