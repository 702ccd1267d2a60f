#include "engine/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace qvx {

namespace {
// Large enough that checksumming a big archive costs few reads; the result does not depend on it.
constexpr std::int64_t kChecksumChunkSize = 256 * 1024;
}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  // zlib's implementation is table-driven over several bytes at a time and gives the same values as
  // the byte-at-a-time definition.
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    const auto piece =
        static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
    value = crc32(value, bytes, piece);
    bytes += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t StreamCrc32(TStream& stream, std::int64_t leaveOut) {
  const std::int64_t saved = stream.Position();
  std::int64_t remaining = stream.Size() - leaveOut;
  std::uint32_t crc = 0;
  if (remaining > 0) {
    std::vector<std::uint8_t> chunk(
        static_cast<std::size_t>(std::min(remaining, kChecksumChunkSize)));
    stream.SetPosition(0);
    while (remaining > 0) {
      const std::int64_t piece =
          std::min<std::int64_t>(remaining, static_cast<std::int64_t>(chunk.size()));
      stream.ReadBuffer(chunk.data(), piece);
      crc = Crc32Update(crc, chunk.data(), static_cast<std::size_t>(piece));
      remaining -= piece;
    }
  }
  stream.SetPosition(saved);
  return crc;
}

}  // namespace qvx
