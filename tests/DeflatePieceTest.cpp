/*
 * Checks that data deflated in separate pieces, each given up to kDeflateHistorySize bytes before
 * it as history, joins into one stream once a zlib header and an Adler-32 trailer are added. Both
 * zlib's uncompress2 and the program's decompression stream must read that stream back unchanged.
 * The CRC-32 and Adler-32 of the pieces are merged with the combine functions, and the CRC-32 is
 * checked against the whole input's. Further tests compare the header with the one compress2
 * writes for each level, and check that InflatePiece accepts raw deflate data only when it decodes
 * by itself within a size limit.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compress/DeflatePiece.h"
#include "compress/ZlibStreams.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;
using test::MakeBytes;

// Header, the pieces of `input` cut every `pieceSize` bytes in order, trailer: the stream a writer
// of pieces puts together. Also checks the combined CRC-32 against the whole input's.
Bytes StreamOfPieces(const Bytes& input, std::size_t pieceSize, TFileCompressionLevel level) {
  const auto header = ZlibStreamHeader(level);
  Bytes stream(header.begin(), header.end());
  std::uint32_t crc = 0;
  // Each sum starts at its value for empty input (CRC-32 0, Adler-32 1), so combining it with the
  // first piece gives that piece's own sum.
  std::uint32_t adler = 1;
  const std::span<const std::uint8_t> all(input);
  std::size_t start = 0;
  // A do-while, so that empty input still makes one piece marked last, which is what closes the
  // deflate stream.
  do {
    const std::size_t length = std::min(pieceSize, input.size() - start);
    // History is the bytes just before the piece, never more than kDeflateHistorySize. The first
    // piece gets none, and with one-byte pieces the ninth byte gets the eight bytes before it.
    const std::size_t history = std::min(start, kDeflateHistorySize);
    const bool last = start + length == input.size();
    const DeflatedPiece piece = DeflatePiece(all.subspan(start - history, history),
                                             all.subspan(start, length), level, last);
    stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
    // The combine functions need the length of the second part in order to carry the running sum
    // past it.
    crc = CombineCrc32(crc, piece.crc, static_cast<std::int64_t>(length));
    adler = CombineAdler32(adler, piece.adler, static_cast<std::int64_t>(length));
    start += length;
  } while (start < input.size());
  EXPECT_EQ(crc, crc32(0, input.data(), static_cast<uInt>(input.size())));
  const auto trailer = ZlibStreamTrailer(adler);
  stream.insert(stream.end(), trailer.begin(), trailer.end());
  return stream;
}

// What zlib's one-call inflate makes of the stream, refusing anything but exactly one stream that
// ends where the bytes end.
Bytes ZlibUncompress(const Bytes& stream, std::size_t size) {
  // The buffer holds at least one byte, so data() points somewhere for empty input; produced then
  // shrinks the result back to zero bytes.
  Bytes out(std::max<std::size_t>(size, 1));
  auto produced = static_cast<uLongf>(out.size());
  auto consumed = static_cast<uLong>(stream.size());
  EXPECT_EQ(uncompress2(out.data(), &produced, stream.data(), &consumed), Z_OK);
  // consumed must equal the stream size, which shows that no bytes follow the trailer.
  EXPECT_EQ(consumed, stream.size());
  out.resize(produced);
  return out;
}

// What the decompression stream makes of it.
Bytes ReadThroughDecompressionStream(const Bytes& stream, std::size_t size) {
  TMemoryStream source;
  source.data() = stream;
  TDecompressionStream inflater(source);
  // One byte more than expected lets a stream that yields too much show it in the size of the
  // result.
  Bytes out(size + 1);
  out.resize(
      static_cast<std::size_t>(inflater.Read(out.data(), static_cast<std::int64_t>(out.size()))));
  return out;
}

TEST(DeflatePiece, PiecesMakeOneZlibStreamThatZlibReadersTake) {
  struct Case {
    const char* what;
    Bytes input;
    std::size_t pieceSize;
  };
  const Bytes text = MakeBytes(100000, 7, true);
  const Bytes noise = MakeBytes(70001, 8);
  const Case cases[] = {
      {"empty", {}, 4096},
      {"one byte", {0x41}, 4096},
      {"one byte a piece", Bytes(text.begin(), text.begin() + 9), 1},
      {"one byte short of a piece", Bytes(text.begin(), text.begin() + 4095), 4096},
      {"exactly one piece", Bytes(text.begin(), text.begin() + 4096), 4096},
      {"one byte past a piece", Bytes(text.begin(), text.begin() + 4097), 4096},
      {"pieces with the window behind them", text, 4096},
      {"pieces larger than the window", text, 40000},
      {"incompressible pieces", noise, 10000},
  };
  for (const TFileCompressionLevel level : {fcFastest, fcDefault, fcMaximum}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
      const Bytes stream = StreamOfPieces(c.input, c.pieceSize, level);
      EXPECT_TRUE(ZlibUncompress(stream, c.input.size()) == c.input);
      EXPECT_TRUE(ReadThroughDecompressionStream(stream, c.input.size()) == c.input);
    }
  }
}

TEST(DeflatePiece, HeaderIsTheOneZlibWritesForTheLevel) {
  for (const TFileCompressionLevel level : {fcNone, fcFastest, fcDefault, fcMaximum}) {
    SCOPED_TRACE(static_cast<int>(level));
    Bytes reference(64);
    auto length = static_cast<uLongf>(reference.size());
    // compress2 of no bytes still writes a complete stream, and its first two bytes are the zlib
    // header for that level.
    ASSERT_EQ(compress2(reference.data(), &length, nullptr, 0, ZlibLevel(level)), Z_OK);
    const auto header = ZlibStreamHeader(level);
    EXPECT_EQ(header[0], reference[0]);
    EXPECT_EQ(header[1], reference[1]);
  }
}

// Raw deflate data made by zlib from `input`: sync-flushed after every `every` bytes, then either
// finished (with `after` behind the last block) or left after the last flush.
Bytes RawDeflate(const Bytes& input, std::size_t every, bool finish, const Bytes& after = {}) {
  Bytes out = test::DeflateWithFlushes(input, {6, Z_SYNC_FLUSH, every, true, finish});
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

TEST(DeflatePiece, InflatePieceTakesOnlyDataThatStandsAlone) {
  const Bytes text = MakeBytes(300000, 21, true);
  const Bytes trailer = {0x12, 0x34, 0x56, 0x78, 0x9A};
  const Bytes finished = RawDeflate(text, text.size(), true);
  const Bytes flushed = RawDeflate(text, 100000, false);
  // The deflate data of the second 100000 bytes alone: it refers back into the first.
  const Bytes first = RawDeflate(Bytes(text.begin(), text.begin() + 100000), 100000, false);
  // This relies on the first 100000 bytes deflating alone to the same bytes that start `flushed`.
  // Cutting that length off then leaves only the later blocks, which use the earlier text as
  // history.
  const Bytes second(flushed.begin() + static_cast<std::ptrdiff_t>(first.size()), flushed.end());
  struct Case {
    const char* what;
    Bytes data;
    std::size_t most;
    bool taken;
    bool last;
    std::size_t consumed;  // with `last`
  };
  // Only the first two cases decode. Data that ends on a sync-flushed block is taken with last
  // false. A finished stream is taken with last true, and consumed stops before the five trailing
  // bytes. A most one byte below the output size rejects data that otherwise decodes.
  const Case cases[] = {
      {"ends where a block ends", flushed, text.size(), true, false, 0},
      {"holds the last block, bytes behind it", RawDeflate(text, text.size(), true, trailer),
       text.size(), true, true, finished.size()},
      {"ends inside a block", Bytes(flushed.begin(), flushed.end() - 7), text.size(), false, false,
       0},
      {"refers to what came before it", second, text.size(), false, false, 0},
      {"gives more than the most", flushed, text.size() - 1, false, false, 0},
      {"not deflate data", MakeBytes(5000, 22), text.size(), false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t reserved = 0;
    const std::optional<InflatedPiece> piece =
        InflatePiece(c.data, c.most, [&reserved](std::int64_t bytes) { reserved += bytes; });
    ASSERT_EQ(piece.has_value(), c.taken);
    if (!piece) continue;
    EXPECT_TRUE(piece->bytes == text);
    EXPECT_GE(reserved, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(piece->last, c.last);
    if (c.last) {
      EXPECT_EQ(piece->consumed, c.consumed);
    }
  }
}

}  // namespace
}  // namespace qvx
