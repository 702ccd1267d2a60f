#pragma once
// CRC-32 of ISO-HDLC / zlib / PNG (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF,
// final complement). The checksum of zero bytes is 0.

#include <cstddef>
#include <cstdint>

#include "compress/Stream.h"
#include "compress/WholeBuffer.h"

namespace qvx {

inline std::uint32_t Crc32(const void* data, std::size_t size) {
  return Crc32Update(0, data, size);
}

// Checksums the stream's bytes from position 0 up to its size minus `leaveOut` (nothing when the
// stream is shorter), reading in chunks, and leaves the stream at the position it had before.
std::uint32_t StreamCrc32(TStream& stream, std::int64_t leaveOut);

// Continues `crc` over the next `count` bytes of the stream from its position, reading in chunks;
// the position advances past them. Raises EStreamError when the stream ends before.
std::uint32_t StreamCrc32Update(TStream& stream, std::uint32_t crc, std::int64_t count);

}  // namespace qvx
