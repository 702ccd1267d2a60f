/*
 * Computes CRC-32 checksums over stream contents by reading them through one reused buffer of at
 * most 256 KiB and continuing Crc32Update over each chunk.
 */
#include "engine/Crc32.h"

#include <algorithm>
#include <vector>

namespace qvx {

namespace {
// Large enough that checksumming a big archive costs few reads; the result does not depend on it.
constexpr std::int64_t kChecksumChunkSize = 256 * 1024;
}  // namespace

std::uint32_t StreamCrc32Update(TStream& stream, std::uint32_t crc, std::int64_t count) {
  if (count <= 0) return crc;
  // The buffer is no larger than count, so a short run allocates only what it reads.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChecksumChunkSize)));
  for (std::int64_t remaining = count; remaining > 0;) {
    const std::int64_t piece =
        std::min<std::int64_t>(remaining, static_cast<std::int64_t>(chunk.size()));
    stream.ReadBuffer(chunk.data(), piece);
    crc = Crc32Update(crc, chunk.data(), static_cast<std::size_t>(piece));
    remaining -= piece;
  }
  return crc;
}

std::uint32_t StreamCrc32(TStream& stream, std::int64_t leaveOut) {
  const std::int64_t saved = stream.Position();
  const std::int64_t remaining = stream.Size() - leaveOut;
  // A stream no longer than leaveOut gives 0, the checksum of zero bytes, and is not read; with
  // size 100 and leaveOut 22, bytes 0 to 77 are checksummed.
  std::uint32_t crc = 0;
  if (remaining > 0) {
    stream.SetPosition(0);
    crc = StreamCrc32Update(stream, 0, remaining);
  }
  stream.SetPosition(saved);
  return crc;
}

}  // namespace qvx
