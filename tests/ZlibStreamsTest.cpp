/*
 * Tests the zlib-backed compression and decompression streams. Compressed output is compared byte
 * for byte with output from zlib called directly, and results are inflated back. Other tests cover
 * finishing and destruction, how output reaches the destination in whole buffers, operations each
 * stream refuses, forward seeking, where the source is left afterwards, and corrupt or truncated
 * input. The helpers build reference streams, load and join byte vectors, and capture exception
 * text, while FaultyStream injects write and seek failures. Each test builds its own memory
 * streams, so no state is shared between tests.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "compress/ZlibStreams.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;
using test::MakeBytes;

// The stream's internal buffer size, made signed 64-bit so it can be compared directly with stream
// sizes and positions.
constexpr std::int64_t kBuffer = static_cast<std::int64_t>(TCustomZlibStream::kBufferSize);

// Reference output straight from zlib: deflate with window bits 15, memory level 8 and the default
// strategy, fed `piece` bytes at a time into 65,536 bytes of output space. Stored blocks (level 0)
// are cut where input or output space runs out, so that level needs the same feeding to match.
Bytes ReferenceDeflate(const Bytes& input, int level, std::size_t piece = 65536) {
  // Zero-initialising leaves zalloc, zfree and opaque null, which makes zlib use its default
  // allocator.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out;
  Bytes space(65536);
  const auto drain = [&] {
    // avail_out counts the unused tail of space, so this appends only what deflate wrote. If 1,000
    // bytes are still free, 64,536 bytes are appended.
    out.insert(out.end(), space.begin(), space.end() - static_cast<std::ptrdiff_t>(z.avail_out));
    z.next_out = space.data();
    z.avail_out = 65536;
  };
  z.next_out = space.data();
  z.avail_out = 65536;
  // Input goes in at most piece bytes per round. For 65,537 bytes in pieces of 1,000, that is 65
  // full pieces and a last one of 537.
  for (std::size_t done = 0; done < input.size(); done += piece) {
    z.next_in = const_cast<Bytef*>(input.data() + done);
    z.avail_in = static_cast<uInt>(std::min(piece, input.size() - done));
    // deflate can stop with input left over when the output space is full, so the space is drained
    // and the call repeated until the piece is used up.
    while (z.avail_in > 0) {
      EXPECT_GE(deflate(&z, Z_NO_FLUSH), 0);
      if (z.avail_out == 0) drain();
    }
  }
  int code = Z_OK;
  while ((code = deflate(&z, Z_FINISH)) == Z_OK) drain();
  EXPECT_EQ(code, Z_STREAM_END);
  // Collects the tail written by the call that returned Z_STREAM_END.
  drain();
  deflateEnd(&z);
  return out;
}

Bytes Deflate(const Bytes& input, TFileCompressionLevel level) {
  TMemoryStream destination;
  {
    // The inner scope destroys zip before destination's bytes are returned, so anything the
    // destructor writes is included.
    TCompressionStream zip(level, destination);
    zip.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    zip.Finish();
  }
  return destination.data();
}

TMemoryStream StreamOf(const Bytes& bytes) {
  TMemoryStream stream;
  stream.data() = bytes;
  return stream;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Reads up to count bytes through a decompression stream; the result is as long as Read said.
Bytes ReadSome(TDecompressionStream& unzip, std::int64_t count) {
  // The buffer is sized for count and then shrunk to what Read returned. Asking for 100 more bytes
  // than a stream holds yields exactly its contents.
  Bytes out(static_cast<std::size_t>(count));
  out.resize(static_cast<std::size_t>(unzip.Read(out.data(), count)));
  return out;
}

// Copies count bytes starting at from; callers keep from + count within the vector.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Runs fn and returns the text of the Error it raises; fails the test if it raises nothing or
// something else.
template <typename Error>
std::string TextOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong exception type: " << e.what();
    return "";
  }
  // Reached only when fn returns normally. Exceptions not derived from std::exception pass through
  // uncaught.
  ADD_FAILURE() << "nothing raised";
  return "";
}

// A memory stream whose writes or seeks can be made to fail, standing in for a full disk or a
// broken source.
class FaultyStream final : public TStream {
 public:
  // When set, Write reports zero bytes written and stores nothing.
  bool failWrites = false;
  // When set, Seek throws EStreamError instead of moving.
  bool failSeeks = false;
  TMemoryStream inner;

  std::int64_t Read(void* buffer, std::int64_t count) override { return inner.Read(buffer, count); }
  // A zero return is a short write, which the compression stream reports as "Stream write error".
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    return failWrites ? 0 : inner.Write(buffer, count);
  }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    if (failSeeks) throw EStreamError("seek failed");
    return inner.Seek(offset, origin);
  }
};

// --- Round trips against raw zlib -------------------------------------------------------------

struct LevelCase {
  TFileCompressionLevel level;
  // The level passed to deflateInit2 for the reference, where -1 is zlib's Z_DEFAULT_COMPRESSION.
  int zlibLevel;
};

struct InputCase {
  const char* name;
  std::size_t size;
  bool compressible;
  std::size_t writePiece;  // the input is written in pieces of this size
};

class RoundTripTest : public ::testing::TestWithParam<std::tuple<LevelCase, InputCase>> {};

TEST_P(RoundTripTest, MatchesRawZlibBothWays) {
  const auto& [lc, ic] = GetParam();
  const Bytes input = MakeBytes(ic.size, 11, ic.compressible);

  TMemoryStream destination;
  {
    TCompressionStream zip(lc.level, destination);
    std::size_t written = 0;
    // Feeds the input in writePiece chunks and checks that Position counts uncompressed bytes
    // accepted, not compressed bytes produced.
    while (written < input.size()) {
      const std::size_t piece = std::min(ic.writePiece, input.size() - written);
      EXPECT_EQ(zip.Write(input.data() + written, static_cast<std::int64_t>(piece)),
                static_cast<std::int64_t>(piece));
      written += piece;
      EXPECT_EQ(zip.Position(), static_cast<std::int64_t>(written));
    }
    zip.Finish();
  }
  const Bytes& zipped = destination.data();

  // The local reference is fed in the same pieces, which stored blocks need in order to match.
  EXPECT_EQ(zipped, ReferenceDeflate(input, lc.zlibLevel, ic.writePiece));
  if (lc.level != fcNone) {
    // This second reference is skipped for fcNone because stored blocks depend on how the input
    // was fed.
    EXPECT_EQ(zipped, test::ReferenceDeflate(input, lc.zlibLevel));
  }
  EXPECT_EQ(test::ReferenceInflate(zipped, input.size()), input);
  if (lc.level == fcNone) {
    // Holds even for the empty input, since the framing alone adds bytes.
    EXPECT_GT(zipped.size(), input.size());  // stored blocks plus framing
  }

  // Asking for more than there is gives the short count, then nothing.
  TMemoryStream source = StreamOf(zipped);
  TDecompressionStream unzip(source);
  // Asking for 100 bytes more than exist returns exactly the input. A further read returns
  // nothing, and Position stays at the uncompressed length.
  EXPECT_EQ(ReadSome(unzip, static_cast<std::int64_t>(input.size()) + 100), input);
  EXPECT_EQ(ReadSome(unzip, 100), Bytes());
  EXPECT_EQ(unzip.Position(), static_cast<std::int64_t>(input.size()));
}

std::string RoundTripName(const ::testing::TestParamInfo<RoundTripTest::ParamType>& param) {
  static const char* const kLevels[] = {"None", "Fastest", "Default", "Maximum"};
  // The level's enum value indexes kLevels, so the table must follow the enum's order. fcFastest
  // with BufferPlusOne becomes "FastestBufferPlusOne".
  return std::string(kLevels[std::get<0>(param.param).level]) + std::get<1>(param.param).name;
}

// Four levels times seven inputs gives 28 instances.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndSizes, RoundTripTest,
    ::testing::Combine(::testing::Values(LevelCase{fcNone, 0}, LevelCase{fcFastest, 1},
                                         LevelCase{fcDefault, -1}, LevelCase{fcMaximum, 9}),
                       ::testing::Values(InputCase{"Empty", 0, false, 1},
                                         InputCase{"OneByte", 1, false, 1},
                                         InputCase{"BufferLessOne", 65535, false, 65535},
                                         InputCase{"Buffer", 65536, false, 65536},
                                         InputCase{"BufferPlusOne", 65537, false, 1000},
                                         InputCase{"CompressibleLarge", 400000, true, 7919},
                                         InputCase{"RandomLarge", 300000, false, 100000})),
    RoundTripName);

// --- Compression: finishing -------------------------------------------------------------------

TEST(CompressionStreamTest, DestructionWithoutFinishStillWritesCompleteStream) {
  // Covers an empty input and 100,000 bytes. Only the destructor finishes the stream here.
  for (const Bytes& input : {Bytes(), MakeBytes(100000, 3)}) {
    TMemoryStream destination;
    {
      TCompressionStream zip(fcDefault, destination);
      zip.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    }
    // The input size is streamed into the failure message to tell the two inputs apart.
    EXPECT_EQ(destination.data(), ReferenceDeflate(input, -1)) << input.size();
  }
}

TEST(CompressionStreamTest, FinishTwiceAndDestroyAddNothing) {
  const Bytes input = MakeBytes(5000, 4, true);
  TMemoryStream destination;
  {
    TCompressionStream zip(fcMaximum, destination);
    zip.WriteBuffer(input.data(), 5000);
    zip.Finish();
    // A second Finish must write nothing, and neither may the destructor that follows.
    zip.Finish();
  }
  EXPECT_EQ(destination.data(), ReferenceDeflate(input, 9));
}

TEST(CompressionStreamTest, OutputReachesDestinationOnlyInWholeBuffers) {
  const Bytes input = MakeBytes(300000, 5);  // random, so the output grows with the input
  TMemoryStream destination;
  int progressCalls = 0;
  {
    TCompressionStream zip(fcNone, destination);
    // Progress fires once per buffer handed to the destination, and sender must be this stream.
    zip.OnProgress = [&](TCustomZlibStream& sender) {
      EXPECT_EQ(&sender, &zip);
      ++progressCalls;
    };
    for (std::size_t done = 0; done < input.size(); done += 30000) {
      zip.WriteBuffer(input.data() + done, 30000);
      const std::int64_t size = destination.Size();
      // After each 30,000-byte write the destination grows only by whole buffers, and
      // progressCalls equals the number of buffers delivered so far.
      EXPECT_EQ(size % kBuffer, 0) << "after " << done + 30000;
      EXPECT_EQ(progressCalls, size / kBuffer);
    }
    EXPECT_EQ(destination.Size(), 4 * kBuffer);  // 300,000 stored bytes fill four buffers
    zip.Finish();
  }
  // The reference is fed in the same 30,000-byte pieces, because level 0 output depends on
  // feeding.
  EXPECT_EQ(destination.data(), ReferenceDeflate(input, 0, 30000));
}

TEST(CompressionStreamTest, DestinationMovedByOthersIsMovedBack) {
  // The destination already holds a prefix and stands behind it; between writes someone else
  // moves it to the start. The zlib stream must still land right behind the prefix.
  const Bytes prefix = {'H', 'E', 'A', 'D'};
  const Bytes input = MakeBytes(200000, 6);
  TMemoryStream destination = StreamOf(prefix);
  destination.Seek(0, SeekOrigin::End);
  {
    TCompressionStream zip(fcFastest, destination);
    for (std::size_t done = 0; done < input.size(); done += 50000) {
      // The destination is moved to 0 before every write, yet each flush must still land after the
      // previous output.
      destination.SetPosition(0);
      zip.WriteBuffer(input.data() + done, 50000);
    }
    // A different wrong position before Finish checks that the final flush is also put back in
    // place.
    destination.SetPosition(1);
    zip.Finish();
  }
  EXPECT_EQ(destination.data(), Concat(prefix, ReferenceDeflate(input, 1)));
}

TEST(CompressionStreamTest, FailingDestinationRaisesFromFinishButNotFromDestructor) {
  const Bytes input = MakeBytes(1000, 7);
  FaultyStream destination;
  {
    TCompressionStream zip(fcDefault, destination);
    zip.WriteBuffer(input.data(), 1000);
    // The 1,000 bytes are already accepted, so the failure only shows when Finish flushes them to
    // the destination.
    destination.failWrites = true;
    // Leaving this scope runs the destructor on a stream whose last flush failed. The test
    // continues, so that destructor must not throw.
    EXPECT_EQ(TextOf<EStreamError>([&] { zip.Finish(); }), "Stream write error");
  }
  {
    // A write that fills a buffer reports the failure too; the destructor's own attempt to
    // finish fails again and stays quiet (and the leak checker sees zlib's state freed).
    TCompressionStream zip(fcNone, destination);
    // 70,000 stored bytes are more than one buffer, so the write itself must flush and fail.
    const Bytes big = MakeBytes(70000, 8);
    EXPECT_EQ(TextOf<EStreamError>([&] { zip.WriteBuffer(big.data(), 70000); }),
              "Stream write error");
  }
}

// --- Invalid operations ---------------------------------------------------------------------

struct InvalidCompressionCase {
  const char* name;
  std::function<void(TCompressionStream&)> operation;
};

TEST(CompressionStreamTest, InvalidOperationsRaise) {
  const std::vector<InvalidCompressionCase> cases = {
      {"Read",
       [](TCompressionStream& z) {
         char c;
         z.Read(&c, 1);
       }},
      {"SeekForward", [](TCompressionStream& z) { z.Seek(1, SeekOrigin::Current); }},
      {"SeekBegin", [](TCompressionStream& z) { z.Seek(0, SeekOrigin::Begin); }},
      {"SeekEnd", [](TCompressionStream& z) { z.Seek(0, SeekOrigin::End); }},
      {"Size", [](TCompressionStream& z) { z.Size(); }},
      {"WriteAfterFinish",
       [](TCompressionStream& z) {
         // After Finish the stream accepts no more writes.
         z.Finish();
         z.Write("x", 1);
       }},
  };
  // Each case gets a fresh stream that already holds three bytes, so the error comes from the
  // operation and not from an empty stream.
  for (const auto& c : cases) {
    TMemoryStream destination;
    TCompressionStream zip(fcDefault, destination);
    zip.Write("abc", 3);
    EXPECT_EQ(TextOf<ECompressionError>([&] { c.operation(zip); }), "Invalid stream operation")
        << c.name;
  }
}

struct InvalidDecompressionCase {
  const char* name;
  std::function<void(TDecompressionStream&)> operation;
};

// Every case first reads 100 bytes. From Begin, an offset of 50 (backwards) or of 100 (the current
// position) both raise. Offset 0 rewinds and larger offsets skip ahead, as later tests show.
TEST(DecompressionStreamTest, InvalidOperationsRaise) {
  const Bytes zipped = Deflate(MakeBytes(1000, 9, true), fcDefault);
  const std::vector<InvalidDecompressionCase> cases = {
      {"Write", [](TDecompressionStream& z) { z.Write("x", 1); }},
      {"SeekBackFromCurrent", [](TDecompressionStream& z) { z.Seek(-1, SeekOrigin::Current); }},
      {"SeekBackFromBegin", [](TDecompressionStream& z) { z.Seek(50, SeekOrigin::Begin); }},
      {"SeekToCurrentFromBegin", [](TDecompressionStream& z) { z.Seek(100, SeekOrigin::Begin); }},
      {"SeekEnd", [](TDecompressionStream& z) { z.Seek(0, SeekOrigin::End); }},
      {"Size", [](TDecompressionStream& z) { z.Size(); }},
  };
  for (const auto& c : cases) {
    TMemoryStream source = StreamOf(zipped);
    TDecompressionStream unzip(source);
    // Puts the stream at position 100 before the operation runs.
    ReadSome(unzip, 100);
    EXPECT_EQ(TextOf<EDecompressionError>([&] { c.operation(unzip); }), "Invalid stream operation")
        << c.name;
  }
}

// --- Decompression: seeking and the source's position ---------------------------------------

struct ForwardSeekCase {
  const char* name;
  std::int64_t readFirst;
  std::int64_t offset;
  SeekOrigin origin;
  std::int64_t expected;
};

TEST(DecompressionStreamTest, SeekForwardSkipsOutput) {
  const Bytes input = MakeBytes(100000, 10, true);
  const Bytes zipped = Deflate(input, fcDefault);
  // Expected positions are traced from these cases. 10 + 8,199 gives 8,209, and 70,000 from Begin
  // after reading 1,000 skips 69,000 bytes. Zero from Current leaves the position at 10.
  const std::vector<ForwardSeekCase> cases = {
      {"ZeroFromCurrent", 10, 0, SeekOrigin::Current, 10},
      {"PieceAndRemainderFromCurrent", 10, 4096 * 2 + 7, SeekOrigin::Current, 10 + 4096 * 2 + 7},
      {"FromBegin", 1000, 70000, SeekOrigin::Begin, 70000},
      {"FromBeginAtStart", 0, 3, SeekOrigin::Begin, 3},
  };
  for (const auto& c : cases) {
    TMemoryStream source = StreamOf(zipped);
    TDecompressionStream unzip(source);
    ReadSome(unzip, c.readFirst);
    EXPECT_EQ(unzip.Seek(c.offset, c.origin), c.expected) << c.name;
    // The bytes read after the seek must be the input starting at the returned position, which
    // shows the skipped output was really consumed.
    EXPECT_EQ(ReadSome(unzip, 500), Slice(input, static_cast<std::size_t>(c.expected), 500))
        << c.name;
  }
}

TEST(DecompressionStreamTest, SeekPastTheEndIsAShortRead) {
  const Bytes zipped = Deflate(MakeBytes(1000, 12), fcDefault);
  TMemoryStream source = StreamOf(zipped);
  TDecompressionStream unzip(source);
  // Skipping 5,000 bytes past a 1,000-byte stream is reported as a stream read error, not a
  // decompression error.
  EXPECT_EQ(TextOf<EStreamError>([&] { unzip.Seek(5000, SeekOrigin::Current); }),
            "Stream read error");
}

TEST(DecompressionStreamTest, SeekToStartRewindsToSourceStart) {
  const Bytes input = MakeBytes(200000, 13);
  TMemoryStream source = StreamOf(Deflate(input, fcFastest));
  TDecompressionStream unzip(source);
  ReadSome(unzip, 150000);
  EXPECT_EQ(unzip.Seek(0, SeekOrigin::Begin), 0);
  // The source began at 0, so rewinding returns it there, and the whole 200,000 bytes can be read
  // again.
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(ReadSome(unzip, 300000), input);
}

TEST(DecompressionStreamTest, SourceMovedByOthersIsMovedBack) {
  const Bytes input = MakeBytes(200000, 14);
  const Bytes prefix = {'P', 'R', 'E'};
  TMemoryStream source = StreamOf(Concat(prefix, Deflate(input, fcDefault)));
  // The source starts just past the three-byte prefix before the decompression stream is built.
  source.SetPosition(3);
  TDecompressionStream unzip(source);
  Bytes out;
  for (int i = 0; i < 4; ++i) {
    // The source is set to 0 through 3 before each 50,000-byte read. Intact output shows the
    // stream restores its own position each time.
    source.SetPosition(i);  // someone else moves the source between reads
    out = Concat(out, ReadSome(unzip, 50000));
  }
  EXPECT_EQ(out, input);
}

struct TrailingCase {
  const char* name;
  std::size_t inputSize;
  std::size_t trailingSize;
};

TEST(DecompressionStreamTest, DestructionLeavesSourceBehindTheZlibStream) {
  const std::vector<TrailingCase> cases = {
      {"SmallStream", 100, 10},
      {"StreamAcrossBuffers", 200000, 10},
      {"LongTrail", 1000, 200000},
  };
  const Bytes prefix = {1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    const Bytes input = MakeBytes(c.inputSize, 15);
    const Bytes zipped = Deflate(input, fcDefault);
    // Trailing bytes follow the zlib stream. They may already sit in the stream's read buffer but
    // must not count as consumed.
    TMemoryStream source = StreamOf(Concat(Concat(prefix, zipped), MakeBytes(c.trailingSize, 16)));
    source.SetPosition(static_cast<std::int64_t>(prefix.size()));
    {
      TDecompressionStream unzip(source);
      // Asking for one byte more than the input drives inflate to the end of the zlib stream.
      EXPECT_EQ(ReadSome(unzip, static_cast<std::int64_t>(input.size()) + 1), input) << c.name;
    }
    // Afterwards the source must sit exactly after the compressed bytes. This holds even with
    // 200,000 trailing bytes.
    EXPECT_EQ(source.Position(), static_cast<std::int64_t>(prefix.size() + zipped.size()))
        << c.name;
  }
}

TEST(DecompressionStreamTest, DestructorIgnoresFailingSeek) {
  FaultyStream source;
  source.inner.data() = Deflate(MakeBytes(100, 17), fcDefault);
  {
    TDecompressionStream unzip(source);
    ReadSome(unzip, 10);
    // The destructor's attempt to reposition the source now throws and must be swallowed.
    source.failSeeks = true;
  }
  SUCCEED();
}

// --- Decompression: bad input ends with an error, never a hang -------------------------------

TEST(DecompressionStreamTest, EveryTruncationOfASmallStreamRaises) {
  const Bytes input = MakeBytes(300, 18, true);
  const Bytes zipped = Deflate(input, fcDefault);
  // Tries every length from empty up to one byte short of the full stream.
  for (std::size_t cut = 0; cut < zipped.size(); ++cut) {
    TMemoryStream source = StreamOf(Slice(zipped, 0, cut));
    TDecompressionStream unzip(source);
    // Asking for more than the stream holds makes inflate want the missing end.
    EXPECT_EQ(TextOf<EDecompressionError>([&] { ReadSome(unzip, 301); }), "error") << cut;
  }
}

TEST(DecompressionStreamTest, LargeStreamCutShortRaises) {
  const Bytes input = MakeBytes(300000, 19);
  const Bytes zipped = Deflate(input, fcMaximum);
  TMemoryStream source = StreamOf(Slice(zipped, 0, zipped.size() / 2));
  TDecompressionStream unzip(source);
  Bytes out(input.size());
  EXPECT_EQ(TextOf<EDecompressionError>([&] { unzip.Read(out.data(), 300000); }), "error");
}

TEST(DecompressionStreamTest, GarbageRaises) {
  Bytes flipped = Deflate(MakeBytes(5000, 20, true), fcDefault);
  // Flips bits in the middle byte of the compressed data.
  flipped[flipped.size() / 2] ^= 0x55;
  Bytes badChecksum = Deflate(MakeBytes(5000, 21, true), fcDefault);
  // The last byte belongs to the Adler-32 checksum in the zlib trailer, so the data inflates but
  // fails the check.
  badChecksum.back() ^= 1;
  // A valid header that asks for a preset dictionary, which is never supplied.
  const Bytes wantsDictionary = Concat({0x78, 0xBB, 0, 0, 0, 1}, MakeBytes(100, 22));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"RandomBytes", MakeBytes(1000, 23)},
      {"FlippedByte", flipped},
      {"BadChecksum", badChecksum},
      {"WantsDictionary", wantsDictionary},
  };
  for (const auto& [name, garbage] : cases) {
    TMemoryStream source = StreamOf(garbage);
    TDecompressionStream unzip(source);
    // Asks for far more than any case could yield, so inflate must hit the fault instead of
    // returning a short read.
    EXPECT_EQ(TextOf<EDecompressionError>([&] { ReadSome(unzip, 2000000); }), "error") << name;
  }
}

}  // namespace
}  // namespace qvx
