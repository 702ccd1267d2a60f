#include "compress/DeflatePiece.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace qvx {

namespace {

// A raw inflate state, ended when it goes.
class RawInflater {
 public:
  RawInflater() {
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw EDecompressionError(kZlibErrorText);
  }
  ~RawInflater() { inflateEnd(&stream); }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  z_stream stream{};
};

// Set in inflate's data_type at a block boundary, and when the block just ended was the last one.
constexpr int kAtBoundary = 128;
constexpr int kLastBlock = 64;

}  // namespace

std::optional<InflatedPiece> InflatePiece(std::span<const std::uint8_t> deflated, std::size_t most,
                                          const std::function<void(std::int64_t bytes)>& reserve,
                                          std::vector<std::uint8_t> space) {
  constexpr std::size_t kStep = std::size_t{1} << 20;
  RawInflater inflater;
  z_stream& stream = inflater.stream;
  // Stopping at every block boundary would copy the window each time: the data is inflated freely
  // up to its last bytes, and only they, where it must end on a boundary, block by block.
  constexpr std::size_t kTail = 64;
  const std::size_t head = deflated.size() - std::min(deflated.size(), kTail);
  stream.next_in = const_cast<Bytef*>(deflated.data());
  stream.avail_in = static_cast<uInt>(head);
  bool inTail = false;
  InflatedPiece piece;
  piece.bytes = std::move(space);
  piece.bytes.clear();
  // Room for the most at once: growing would move the bytes into fresh memory each time. Only the
  // part used is ever touched.
  piece.bytes.reserve(most);
  // Where the data after the last block begins: the bits left unread in the bytes taken (whole
  // bytes of them once the last block is done) are not part of it.
  const auto afterLastBlock = [&] {
    const auto unreadBits = static_cast<std::size_t>(stream.data_type & 63);
    return static_cast<std::size_t>(stream.next_in - deflated.data()) - unreadBits / 8;
  };
  std::size_t produced = 0;
  for (;;) {
    if (stream.avail_in == 0 && !inTail) {
      stream.avail_in = static_cast<uInt>(deflated.size() - head);
      inTail = true;
    }
    if (produced == piece.bytes.size()) {
      if (produced >= most) return std::nullopt;
      // Room for about what deflate usually gives at first, then twice as much each time.
      const std::size_t more =
          std::min(std::max({kStep, produced, 3 * deflated.size()}), most - produced);
      reserve(static_cast<std::int64_t>(more));
      piece.bytes.resize(produced + more);
    }
    stream.next_out = piece.bytes.data() + produced;
    stream.avail_out = static_cast<uInt>(piece.bytes.size() - produced);
    const int code = inflate(&stream, inTail ? Z_BLOCK : Z_NO_FLUSH);
    produced = piece.bytes.size() - stream.avail_out;
    if (code == Z_STREAM_END) {
      piece.last = true;
      piece.consumed = afterLastBlock();
      break;
    }
    if (code != Z_OK && code != Z_BUF_ERROR) return std::nullopt;
    if (inTail && (stream.data_type & kAtBoundary) != 0) {
      if ((stream.data_type & kLastBlock) != 0) {
        piece.last = true;
        piece.consumed = afterLastBlock();
        break;
      }
      // The end of the data, exactly at a block boundary: no bits of a next block begun.
      if (stream.avail_in == 0 && (stream.data_type & 7) == 0) break;
    }
    if (inTail && code == Z_BUF_ERROR && stream.avail_out > 0) return std::nullopt;  // ran out
  }
  piece.bytes.resize(produced);
  return piece;
}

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
