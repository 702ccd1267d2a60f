#include "compress/WholeBuffer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "compress/DeflatePiece.h"
#include "compress/RawInflater.h"

namespace qvx {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

// The deflate strength of each level, on the same scale as zlib's levels.
int Strength(TFileCompressionLevel level) {
  switch (level) {
    case fcFastest:
      return 1;
    case fcMaximum:
      return 9;
    case fcDefault:
    case fcNone:
      break;
  }
  return 6;
}

// One compressor per level and thread, made on first use and kept: making one costs more than
// deflating a small file.
libdeflate_compressor& CompressorFor(TFileCompressionLevel level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, 4> compressors;
  auto& slot = compressors[static_cast<std::size_t>(level) % compressors.size()];
  if (!slot) {
    slot.reset(libdeflate_alloc_compressor(Strength(level)));
    if (!slot) throw std::bad_alloc();
  }
  return *slot;
}

libdeflate_decompressor& Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor;
  if (!decompressor) {
    decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
  }
  return *decompressor;
}

// Where the last block of a complete raw deflate stream begins and where its data ends, in bits
// from the start of the stream.
struct FinalBlock {
  std::size_t headerBit = 0;
  std::size_t endBit = 0;
};

// Walks the blocks of a raw deflate stream by inflating it and stopping at every block boundary;
// the inflated bytes are thrown away.
FinalBlock LocateFinalBlock(std::span<const std::uint8_t> deflated) {
  RawInflater inflater;
  z_stream& stream = inflater.stream;
  // Kept by each thread: made anew for every piece, it would cost fresh pages each time.
  thread_local std::vector<Bytef> scratch(std::size_t{256} << 10);
  stream.next_in = const_cast<Bytef*>(deflated.data());
  stream.avail_in = static_cast<uInt>(deflated.size());
  FinalBlock found;
  for (;;) {
    stream.next_out = scratch.data();
    stream.avail_out = static_cast<uInt>(scratch.size());
    if (inflate(&stream, Z_BLOCK) != Z_OK) throw ECompressionError(kZlibErrorText);
    if ((stream.data_type & kInflateAtBoundary) == 0) continue;
    const std::size_t consumed = static_cast<std::size_t>(stream.next_in - deflated.data());
    const std::size_t bit = consumed * 8 - static_cast<std::size_t>(stream.data_type & 7);
    if ((stream.data_type & kInflateLastBlock) != 0) {
      found.endBit = bit;
      return found;
    }
    found.headerBit = bit;
  }
}

}  // namespace

DeflatedPiece DeflatePiece(std::span<const std::uint8_t> /*history*/,
                           std::span<const std::uint8_t> piece, TFileCompressionLevel level,
                           bool last, std::vector<std::uint8_t> space) {
  // libdeflate makes complete streams only, and has no way to be primed with the history: each
  // piece is a complete raw deflate stream of its own, whose last block is then made non-final and
  // closed the way a sync flush closes its data.
  libdeflate_compressor& compressor = CompressorFor(level);
  DeflatedPiece result;
  result.bytes = std::move(space);
  result.crc = libdeflate_crc32(0, piece.data(), piece.size());
  result.adler = libdeflate_adler32(1, piece.data(), piece.size());
  result.bytes.resize(libdeflate_deflate_compress_bound(&compressor, piece.size()) + 5);
  const std::size_t length = libdeflate_deflate_compress(&compressor, piece.data(), piece.size(),
                                                         result.bytes.data(), result.bytes.size());
  if (length == 0) throw ECompressionError(kZlibErrorText);
  result.bytes.resize(length);
  if (last) return result;

  const FinalBlock final = LocateFinalBlock(result.bytes);
  result.bytes[final.headerBit / 8] &= static_cast<std::uint8_t>(~(1u << (final.headerBit % 8)));
  result.bytes.resize((final.endBit + 7) / 8);
  // An empty stored block: three zero header bits right after the data, then up to the byte
  // boundary, then its length 0 and the length's complement.
  const std::size_t spareBits = result.bytes.size() * 8 - final.endBit;
  if (spareBits > 0) result.bytes.back() &= static_cast<std::uint8_t>(0xFFu >> spareBits);
  if (spareBits < 3) result.bytes.push_back(0);
  result.bytes.insert(result.bytes.end(), {0x00, 0x00, 0xFF, 0xFF});
  return result;
}

std::optional<InflatedPiece> InflatePiece(std::span<const std::uint8_t> deflated, std::size_t most,
                                          const std::function<void(std::int64_t bytes)>& reserve,
                                          std::vector<std::uint8_t> space) {
  // libdeflate inflates complete streams only. An empty final stored block put behind the data
  // makes one of data that ends at a block boundary: the data is a piece that ends where a block
  // does exactly when the whole is taken, up to that block; data holding its own last block stops
  // there and leaves the rest unread.
  constexpr std::array<std::uint8_t, 5> kEmptyFinalBlock = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  thread_local std::vector<std::uint8_t> closed;
  closed.assign(deflated.begin(), deflated.end());
  closed.insert(closed.end(), kEmptyFinalBlock.begin(), kEmptyFinalBlock.end());

  InflatedPiece piece;
  piece.bytes = std::move(space);
  // Room for about what deflate usually gives, then for the most the piece may give.
  std::size_t room = std::min(most, std::max(std::size_t{1} << 20, 4 * deflated.size()));
  std::size_t reserved = 0;
  for (;;) {
    reserve(static_cast<std::int64_t>(room - reserved));
    reserved = room;
    piece.bytes.resize(room);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        &Decompressor(), closed.data(), closed.size(), piece.bytes.data(), piece.bytes.size(),
        &consumed, &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE && room < most) {
      room = std::min(most, 2 * room);
      continue;
    }
    if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
    piece.bytes.resize(produced);
    // The whole taken: the data's own blocks ended right where the closing block begins.
    if (consumed == closed.size()) return piece;
    if (consumed > deflated.size()) return std::nullopt;
    piece.last = true;
    piece.consumed = consumed;
    return piece;
  }
}

std::optional<std::size_t> DeflateWhole(std::span<const std::uint8_t> input,
                                        TFileCompressionLevel level,
                                        std::span<std::uint8_t> output) {
  if (level == fcNone || output.empty()) return std::nullopt;
  const std::size_t length = libdeflate_zlib_compress(&CompressorFor(level), input.data(),
                                                      input.size(), output.data(), output.size());
  if (length == 0) return std::nullopt;
  return length;
}

bool InflateWhole(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  std::size_t produced = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(&Decompressor(), input.data(), input.size(), output.data(),
                                    output.size(), nullptr, &produced);
  return result == LIBDEFLATE_SUCCESS && produced == output.size();
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  // The library takes a missing buffer as a request for the initial value, not as no bytes.
  if (size == 0) return crc;
  return libdeflate_crc32(crc, data, size);
}

std::uint32_t Adler32Update(std::uint32_t adler, const void* data, std::size_t size) {
  return libdeflate_adler32(adler, data, size);
}

}  // namespace qvx
