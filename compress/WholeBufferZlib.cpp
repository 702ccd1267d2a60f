#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "compress/DeflatePiece.h"
#include "compress/RawInflater.h"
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

DeflatedPiece DeflatePiece(std::span<const std::uint8_t> history,
                           std::span<const std::uint8_t> piece, TFileCompressionLevel level,
                           bool last, std::vector<std::uint8_t> space) {
  // A raw deflate stream primed with the history, ended by a sync flush or, for the last piece, by
  // finishing the stream.
  z_stream stream{};
  if (deflateInit2(&stream, ZlibLevel(level), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw ECompressionError(kZlibErrorText);
  }
  struct Ender {
    z_stream& stream;
    ~Ender() { deflateEnd(&stream); }
  } ender{stream};
  if (!history.empty() &&
      deflateSetDictionary(&stream, history.data(), static_cast<uInt>(history.size())) != Z_OK) {
    throw ECompressionError(kZlibErrorText);
  }
  DeflatedPiece result;
  result.bytes = std::move(space);
  result.crc = Crc32Update(0, piece.data(), piece.size());
  result.adler =
      static_cast<std::uint32_t>(adler32(1, piece.data(), static_cast<uInt>(piece.size())));
  // Room for the whole output with the flush's marks; grown should a flush need more.
  result.bytes.resize(deflateBound(&stream, static_cast<uLong>(piece.size())) + 16);
  stream.next_in = const_cast<Bytef*>(piece.data());
  stream.avail_in = static_cast<uInt>(piece.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const std::size_t written = stream.total_out;
    stream.next_out = result.bytes.data() + written;
    stream.avail_out = static_cast<uInt>(result.bytes.size() - written);
    const int code = deflate(&stream, flush);
    if (code < 0 && code != Z_BUF_ERROR) throw ECompressionError(kZlibErrorText);
    const bool done = last ? code == Z_STREAM_END : stream.avail_out > 0;
    if (done) break;
    result.bytes.resize(result.bytes.size() * 2);
  }
  result.bytes.resize(stream.total_out);
  return result;
}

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
    // Once the most is there, inflating goes on without room: the data may still end right here.
    if (produced == piece.bytes.size() && produced < most) {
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
    if (inTail && (stream.data_type & kInflateAtBoundary) != 0) {
      if ((stream.data_type & kInflateLastBlock) != 0) {
        piece.last = true;
        piece.consumed = afterLastBlock();
        break;
      }
      // The end of the data, exactly at a block boundary: no bits of a next block begun.
      if (stream.avail_in == 0 && (stream.data_type & 7) == 0) break;
    }
    // No progress: the data ran out before its end, or it would give more than the most.
    if (code == Z_BUF_ERROR && (stream.avail_out > 0 ? inTail : produced >= most)) {
      return std::nullopt;
    }
  }
  piece.bytes.resize(produced);
  return piece;
}

namespace {

// Runs one of zlib's checksum functions over any number of bytes, in pieces it can take. No bytes
// make no call: the library takes a missing buffer as a request for the initial value.
template <typename Update>
std::uint32_t InPieces(std::uint32_t value, const void* data, std::size_t size, Update update) {
  uLong result = value;
  const auto* bytes = static_cast<const Bytef*>(data);
  while (size > 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    result = update(result, bytes, piece);
    bytes += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(result);
}

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  return InPieces(crc, data, size, crc32);
}

std::uint32_t Adler32Update(std::uint32_t adler, const void* data, std::size_t size) {
  return InPieces(adler, data, size, adler32);
}

}  // namespace qvx
