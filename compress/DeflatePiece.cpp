#include "compress/DeflatePiece.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "compress/RawInflater.h"

namespace qvx {

std::optional<std::int64_t> InflateContinuation(
    TStream& source, std::span<const std::uint8_t> history, std::int64_t count,
    const std::function<void(std::span<const std::uint8_t>)>& consume) {
  RawInflater inflater;
  z_stream& stream = inflater.stream;
  if (!history.empty() &&
      inflateSetDictionary(&stream, history.data(), static_cast<uInt>(history.size())) != Z_OK) {
    throw EDecompressionError(kZlibErrorText);
  }
  constexpr std::size_t kChunk = std::size_t{256} << 10;
  std::vector<Bytef> input(kChunk);
  std::vector<Bytef> output(kChunk);
  const auto refill = [&] {
    const std::int64_t got = source.Read(input.data(), static_cast<std::int64_t>(input.size()));
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(std::max<std::int64_t>(got, 0));
    return got > 0;
  };
  for (;;) {
    if (stream.avail_in == 0 && !refill()) {
      if (count > 0) throw EDecompressionError(kZlibErrorText);
      return std::nullopt;
    }
    // Once the bytes are all there, without room for more: only the ends of blocks are read.
    const auto room = static_cast<std::size_t>(std::min<std::int64_t>(count, kChunk));
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(room);
    const int code = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = room - stream.avail_out;
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
      throw EDecompressionError(kZlibErrorText);
    }
    if (produced > 0) consume(std::span(output).first(produced));
    count -= static_cast<std::int64_t>(produced);
    if (code == Z_STREAM_END) {
      if (count > 0) throw EDecompressionError(kZlibErrorText);
      return source.Position() - stream.avail_in;
    }
    // The data goes on with bytes that there is no room for.
    if (count == 0 && stream.avail_in > 0) return std::nullopt;
  }
}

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
