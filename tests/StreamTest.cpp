/*
 * Checks the byte streams. It covers TMemoryStream's seeking, reading, writing and resizing over
 * its byte vector, and the operations TStream builds on Read, Write and Seek: Size, WriteBuffer,
 * ReadBuffer, CopyFrom and SetSize. It also covers TFileStream over a real file in a scratch
 * directory. CappedStream overrides only Read, Write and Seek and forwards them to an inner memory
 * stream, so any derived operation called on it runs TStream's own code. Its write cap produces a
 * short write on demand. StreamOf seeds a memory stream with given bytes by replacing its data
 * vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compress/Stream.h"
#include "platform/File.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;
using test::MakeBytes;

// A stream over memory that accepts at most `room` more bytes, and keeps TStream's own Size().
class CappedStream final : public TStream {
 public:
  // room is the total number of bytes Write will accept over the stream's whole life, not per
  // call.
  explicit CappedStream(std::int64_t room) : room_(room) {}

  std::int64_t Read(void* buffer, std::int64_t count) override { return inner.Read(buffer, count); }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    // Each write is clipped to the room left: a count of 4 with room 3 moves 3 bytes, and every
    // later write moves 0, which is how WriteBuffer gets to see a short transfer.
    const std::int64_t moved = inner.Write(buffer, std::min(count, room_));
    // The room shrinks by what the inner stream actually took, not by the count asked for.
    room_ -= moved;
    return moved;
  }
  // Size and Position are not overridden here, so on this class they come from TStream and rest on
  // this Seek.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    return inner.Seek(offset, origin);
  }

  // The written bytes live here; Read reads them back with no cap of its own.
  TMemoryStream inner;

 private:
  std::int64_t room_;
};

// Replaces the fresh stream's whole content through data(); the position is left as the new stream
// has it.
TMemoryStream StreamOf(const Bytes& bytes) {
  TMemoryStream stream;
  stream.data() = bytes;
  return stream;
}

// --- TMemoryStream ----------------------------------------------------------------------------

TEST(MemoryStreamTest, SeeksFromEachOrigin) {
  TMemoryStream stream = StreamOf(MakeBytes(100, 1));
  EXPECT_EQ(stream.Seek(30, SeekOrigin::Begin), 30);
  // Current is relative to the 30 just set: 30 - 10 = 20.
  EXPECT_EQ(stream.Seek(-10, SeekOrigin::Current), 20);
  // End is relative to the size 100, so -1 gives 99.
  EXPECT_EQ(stream.Seek(-1, SeekOrigin::End), 99);
  EXPECT_EQ(stream.Seek(50, SeekOrigin::End), 150);  // beyond the end is allowed
  EXPECT_EQ(stream.Size(), 100);                     // ... and does not grow the stream
}

TEST(MemoryStreamTest, SeekBeforeStartRaisesAndKeepsPosition) {
  TMemoryStream stream = StreamOf(MakeBytes(10, 2));
  stream.SetPosition(4);
  // Each of these seeks would land at -1 (4 - 5, 10 - 11, 0 - 1), and each one throws rather than
  // clamping to 0.
  EXPECT_THROW(stream.Seek(-5, SeekOrigin::Current), EStreamError);
  EXPECT_THROW(stream.Seek(-11, SeekOrigin::End), EStreamError);
  EXPECT_THROW(stream.Seek(-1, SeekOrigin::Begin), EStreamError);
  // The failed seeks leave the position where SetPosition put it.
  EXPECT_EQ(stream.Position(), 4);
}

TEST(MemoryStreamTest, WriteBeyondEndZeroFillsTheGap) {
  TMemoryStream stream = StreamOf({1, 2, 3});
  // Position 6 lies 3 bytes past the end of the 3-byte stream.
  stream.SetPosition(6);
  EXPECT_EQ(stream.Write("\x7\x8", 2), 2);
  // Bytes 3 to 5 were never written and read back as zeros; the size becomes 6 + 2 = 8.
  EXPECT_EQ(stream.data(), (Bytes{1, 2, 3, 0, 0, 0, 7, 8}));
  EXPECT_EQ(stream.Position(), 8);
}

TEST(MemoryStreamTest, OverwriteInsideKeepsSize) {
  TMemoryStream stream = StreamOf({1, 2, 3, 4});
  stream.SetPosition(1);
  stream.Write("\x9", 1);
  EXPECT_EQ(stream.data(), (Bytes{1, 9, 3, 4}));
}

TEST(MemoryStreamTest, ReadIsShortAtAndBeyondTheEnd) {
  TMemoryStream stream = StreamOf({1, 2, 3, 4, 5});
  stream.SetPosition(3);
  Bytes out(10);
  // From position 3 only the bytes 4 and 5 remain, so a request for 10 returns 2.
  EXPECT_EQ(stream.Read(out.data(), 10), 2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
  // At the end, and again beyond it at 20, Read returns 0 instead of throwing.
  EXPECT_EQ(stream.Read(out.data(), 10), 0);
  stream.SetPosition(20);
  EXPECT_EQ(stream.Read(out.data(), 10), 0);
}

TEST(MemoryStreamTest, SetSizeCutsAndMovesPositionBack) {
  TMemoryStream stream = StreamOf({1, 2, 3, 4, 5});
  stream.SetPosition(5);
  // Cutting to 2 pulls the position from 5 back to the new end.
  stream.SetSize(2);
  EXPECT_EQ(stream.data(), (Bytes{1, 2}));
  EXPECT_EQ(stream.Position(), 2);
  // Growing pads with zeros and leaves the position at 2.
  stream.SetSize(4);
  EXPECT_EQ(stream.data(), (Bytes{1, 2, 0, 0}));
  EXPECT_THROW(stream.SetSize(-1), EStreamError);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

// --- TStream's derived operations -------------------------------------------------------------

TEST(StreamTest, SizeBySeekingKeepsPosition) {
  CappedStream stream(100);
  // WriteBuffer moves the position to 6, and the stream ends there.
  stream.WriteBuffer("abcdef", 6);
  stream.SetPosition(2);
  // Size on this class is TStream's seek-based one; the check below shows it puts the position
  // back to 2 afterwards.
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Position(), 2);
}

TEST(StreamTest, ShortTransfersRaise) {
  CappedStream stream(3);
  try {
    // Room 3 lets only 3 of the 4 bytes through, so WriteBuffer throws with the write message.
    stream.WriteBuffer("abcd", 4);
    ADD_FAILURE() << "short write passed";
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  // Only the 3 bytes that went in are there, so a 4-byte ReadBuffer from 0 comes up one short and
  // throws with the read message.
  stream.SetPosition(0);
  char out[4];
  try {
    stream.ReadBuffer(out, 4);
    ADD_FAILURE() << "short read passed";
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

TEST(StreamTest, SetSizeRaisesWhereUnsupported) {
  CappedStream stream(10);
  // CappedStream has no SetSize of its own, so this reaches TStream's SetSize, which throws.
  EXPECT_THROW(stream.SetSize(5), EStreamError);
}

TEST(StreamTest, CopyFromZeroCopiesWholeSourceFromItsStart) {
  const Bytes content = MakeBytes(200000, 3);  // several copy chunks
  TMemoryStream source = StreamOf(content);
  // With count 0 the source position 12345 does not matter: the copy starts from byte 0 of the
  // source.
  source.SetPosition(12345);
  TMemoryStream destination = StreamOf({'x'});
  // The destination writes at its own position, right after the 'x'.
  destination.SetPosition(1);
  // Count 0 returns the whole source size, 200000.
  EXPECT_EQ(destination.CopyFrom(source, 0), 200000);
  Bytes expected = {'x'};
  expected.insert(expected.end(), content.begin(), content.end());
  EXPECT_EQ(destination.data(), expected);
}

TEST(StreamTest, CopyFromCountCopiesFromCurrentPosition) {
  const Bytes content = MakeBytes(100000, 4);
  TMemoryStream source = StreamOf(content);
  source.SetPosition(10);
  TMemoryStream destination;
  // A nonzero count copies from the source's current position 10 and leaves it at 10 + 70000 =
  // 70010.
  EXPECT_EQ(destination.CopyFrom(source, 70000), 70000);
  EXPECT_EQ(destination.data(), Bytes(content.begin() + 10, content.begin() + 70010));
  EXPECT_EQ(source.Position(), 70010);
}

TEST(StreamTest, CopyFromShortSourceRaises) {
  TMemoryStream source = StreamOf(MakeBytes(100, 5));
  source.SetPosition(50);
  TMemoryStream destination;
  // From position 50 only 50 bytes remain, one fewer than asked, so CopyFrom throws.
  EXPECT_THROW(destination.CopyFrom(source, 51), EStreamError);
}

// --- TFileStream ------------------------------------------------------------------------------

class FileStreamTest : public test::ScratchDirTest {};

TEST_F(FileStreamTest, ReadsWritesAndSeeksARealFile) {
  const Bytes content = MakeBytes(100000, 6);
  {
    // The inner block ends the file's and the stream's lifetime before ReadNative checks the bytes
    // on disk.
    platform::File file = platform::File::Create(WinPath("data.bin"));
    TFileStream stream(file);
    stream.WriteBuffer(content.data(), 100000);
    EXPECT_EQ(stream.Position(), 100000);
    EXPECT_EQ(stream.Size(), 100000);
    // -100 from the end of 100000 gives 99900, where the 3 bytes overwrite data without growing
    // the file.
    EXPECT_EQ(stream.Seek(-100, SeekOrigin::End), 99900);
    stream.WriteBuffer("end", 3);
  }
  Bytes expected = content;
  expected[99900] = 'e';
  expected[99901] = 'n';
  expected[99902] = 'd';
  EXPECT_EQ(ReadNative("data.bin"), expected);

  platform::File file = platform::File::OpenRead(WinPath("data.bin"));
  TFileStream stream(file);
  stream.SetPosition(99000);
  Bytes out(2000);
  // From 99000 only 1000 of the 100000 bytes remain.
  EXPECT_EQ(stream.Read(out.data(), 2000), 1000);  // short at the end
  out.resize(1000);
  EXPECT_EQ(out, Bytes(expected.begin() + 99000, expected.end()));
}

TEST_F(FileStreamTest, SetSizeTruncates) {
  const Bytes content = MakeBytes(1000, 7);
  WriteNative("data.bin", content);
  {
    platform::File file = platform::File::OpenReadWrite(WinPath("data.bin"));
    TFileStream stream(file);
    // The file is opened for reading and writing, and SetSize 10 cuts it to its first 10 bytes on
    // disk.
    stream.SetSize(10);
    EXPECT_EQ(stream.Size(), 10);
  }
  EXPECT_EQ(ReadNative("data.bin"), Bytes(content.begin(), content.begin() + 10));
}

}  // namespace
}  // namespace qvx
