#pragma once
// Whole-buffer deflating and inflating in the zlib format, for data that fits in memory. They give
// the same kind of stream as the compression streams (zlib framing around deflate data, a 32 KiB
// window) several times faster, and a faster CRC-32.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "compress/ZlibStreams.h"

namespace qvx {

// Deflates `input` into one zlib stream at the level's strength, when the stream fits in `output`;
// returns its length, or nothing when it does not fit (so an output one byte shorter than the input
// asks for "only when smaller"). fcNone gives nothing: its stream is never shorter than the data.
std::optional<std::size_t> DeflateWhole(std::span<const std::uint8_t> input,
                                        TFileCompressionLevel level,
                                        std::span<std::uint8_t> output);

// Inflates the zlib stream at the start of `input` into exactly `output.size()` bytes. False when
// the data is not a complete, intact zlib stream of exactly that many bytes.
bool InflateWhole(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// Continues a CRC-32 (ISO-HDLC, as zlib's) over more bytes; start with 0.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);

// Continues an Adler-32 (zlib's) over more bytes; start with 1.
std::uint32_t Adler32Update(std::uint32_t adler, const void* data, std::size_t size);

}  // namespace qvx
