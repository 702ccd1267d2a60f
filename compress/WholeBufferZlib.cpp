#include <zlib.h>

#include <algorithm>
#include <limits>

#include "compress/WholeBuffer.h"

namespace qvx {

// zlib's one-call functions, for builds without libdeflate. They give the streams that the
// compression streams give (window bits 15, memory level 8, default strategy).

std::optional<std::size_t> DeflateWhole(std::span<const std::uint8_t> input,
                                        TFileCompressionLevel level,
                                        std::span<std::uint8_t> output) {
  if (level == fcNone || output.empty()) return std::nullopt;
  constexpr auto kLargest = std::numeric_limits<uLong>::max();
  if (input.size() > kLargest || output.size() > kLargest) return std::nullopt;
  auto length = static_cast<uLongf>(output.size());
  if (compress2(output.data(), &length, input.data(), static_cast<uLong>(input.size()),
                ZlibLevel(level)) != Z_OK) {
    return std::nullopt;
  }
  return length;
}

bool InflateWhole(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  constexpr auto kLargest = std::numeric_limits<uLong>::max();
  if (input.size() > kLargest || output.size() > kLargest) return false;
  // uncompress needs somewhere to write even when nothing is expected.
  std::uint8_t none = 0;
  auto produced = static_cast<uLongf>(output.size());
  uLong consumed = static_cast<uLong>(input.size());
  const int result =
      uncompress2(output.empty() ? &none : output.data(), &produced, input.data(), &consumed);
  return result == Z_OK && produced == output.size();
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  uLong value = crc;
  const auto* bytes = static_cast<const Bytef*>(data);
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    value = crc32(value, bytes, chunk);
    bytes += chunk;
    size -= chunk;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace qvx
