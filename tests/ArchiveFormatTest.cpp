/*
 * Tests the archive layout and the code that writes and reads it. The layout is fixed-size
 * registry records of 544 bytes, a 36-byte trailer at the file's end, and data blocks that are
 * either stored or deflated. Local helpers read little-endian fields by offset and build entries
 * and memory streams. Each archive is made with WriteRegistry or WriteDataBlock and then checked
 * twice: byte by byte against zlib, and through the engine's own readers (CheckArchive,
 * ReadRegistry, ReadArchive, ReadDataBlock). Threaded and pieced paths are held to byte-identical
 * output whatever the thread count, and damaged input is checked for refusal or a thrown error.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "compress/DeflatePiece.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveError.h"
#include "engine/ArchiveFormat.h"
#include "engine/DataBlock.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;

// An independent reading of the layout: little-endian integers at fixed offsets.
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  // Assembles the four bytes low byte first, so the result does not depend on the host's byte
  // order.
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int32_t I32At(const Bytes& b, std::size_t at) {
  // The cast keeps the bit pattern, so a stored negative value such as -5 reads back as -5.
  return static_cast<std::int32_t>(U32At(b, at));
}

// Every field varies with i, so two entries never compare equal by accident. For i = 5 this gives
// name "file5.txt", path "\data\sub2\", Size 1005, PackedSize 505, Offset 185, Stored 1, Level 1
// and FileDate 45005.5.
TRegistryEntry MakeEntry(int i) {
  TRegistryEntry e;
  e.SetName("file" + std::to_string(i) + ".txt");
  e.SetPath("\\data\\sub" + std::to_string(i % 3) + "\\");
  e.SetSize(1000 + i);
  e.SetPackedSize(500 + i);
  e.SetOffset(37 * i);
  e.SetCrc(0xDEADBEEFu ^ static_cast<std::uint32_t>(i));
  e.SetStored(static_cast<std::uint8_t>(i % 2));
  e.SetLevel(static_cast<std::uint8_t>(i % 4));
  e.SetFileDate(45000.5 + i);
  return e;
}

Bytes Contents(TMemoryStream& s) {
  // Returns a copy of the stream's bytes, so later writes to the stream do not change what a test
  // compares.
  return s.data();
}

TMemoryStream StreamOf(const Bytes& bytes) {
  TMemoryStream s;
  // Filling data() directly leaves the position at its start, so the stream can be read from byte
  // 0 at once.
  s.data() = bytes;
  return s;
}

// Concatenates each entry's 544-byte record in order. This is what a raw registry holds, and what
// a deflated one must inflate to.
Bytes RawRecords(const std::vector<TRegistryEntry>& entries) {
  Bytes raw;
  for (const auto& e : entries) {
    const auto record = e.bytes();
    raw.insert(raw.end(), record.begin(), record.end());
  }
  return raw;
}

TEST(RegistryEntry, FieldsSitAtTheirOffsetsInAZeroFilledRecord) {
  // The FileDate check copies 8 bytes into a native double, so it only holds on a little-endian
  // host.
  static_assert(std::endian::native == std::endian::little);
  const TRegistryEntry e = MakeEntry(5);
  const auto record = e.bytes();
  const Bytes b(record.begin(), record.end());
  ASSERT_EQ(b.size(), 544u);

  // Each text field is a length byte followed by its characters. "file5.txt" has 9 characters, so
  // byte 0 is 9 and bytes 1 to 9 hold the name.
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 10), "file5.txt");
  // The path field starts at 256. "\data\sub2\" is 11 characters, so it fills bytes 257 to 267.
  EXPECT_EQ(b[256], 11);
  EXPECT_EQ(std::string(b.begin() + 257, b.begin() + 268), "\\data\\sub2\\");
  EXPECT_EQ(I32At(b, 512), 1005);
  EXPECT_EQ(I32At(b, 516), 505);
  // The offset is 37 * 5 = 185.
  EXPECT_EQ(I32At(b, 520), 185);
  EXPECT_EQ(U32At(b, 524), 0xDEADBEEFu ^ 5u);
  // Byte 528 is Stored (5 % 2 = 1) and byte 529 is Level (5 % 4 = 1).
  EXPECT_EQ(b[528], 1);
  EXPECT_EQ(b[529], 1);
  double date = 0;
  std::memcpy(&date, &b[536], 8);
  EXPECT_EQ(date, 45005.5);

  // Every byte that no field covers is zero.
  for (std::size_t i = 0; i < 544; ++i) {
    // These ranges are the two text fields with their length bytes, the four 32-bit fields plus
    // Stored and Level (512 to 529), and the double from 536. Bytes 530 to 535 are left over as
    // padding.
    const bool used = i <= 9 || (i >= 256 && i <= 267) || (i >= 512 && i <= 529) || i >= 536;
    if (!used) {
      EXPECT_EQ(b[i], 0) << "byte " << i;
    }
  }
}

TEST(RegistryEntry, NamesAreCutAt255AndShorterNamesClearTheTail) {
  TRegistryEntry e;
  // 300 characters for the name and 256 for the path both exceed the 255 that one length byte can
  // count.
  e.SetName(std::string(300, 'n'));
  e.SetPath(std::string(256, 'p'));
  EXPECT_EQ(e.Name(), std::string(255, 'n'));
  EXPECT_EQ(e.Path(), std::string(255, 'p'));
  EXPECT_EQ(e.bytes()[0], 255);

  e.SetName("ab");
  EXPECT_EQ(e.Name(), "ab");
  // After the 255-character name, setting "ab" must zero bytes 3 to 255. Otherwise the old 'n's
  // would stay in the record's bytes.
  for (std::size_t i = 3; i < 256; ++i) ASSERT_EQ(e.bytes()[i], 0) << "byte " << i;
  // The key is the path followed directly by the name, with no separator added.
  EXPECT_EQ(e.Key(), std::string(255, 'p') + "ab");
}

TEST(RegistryEntry, ARecordReadIsWrittenAgainByteForByte) {
  // Records that other writers made may carry bytes that no field covers: the tails of the two text
  // fields and the padding before FileDate.
  TRegistryEntry::Record plain = MakeEntry(3).bytes();
  TRegistryEntry::Record nameTail = plain;
  // Byte 200 lies in the name field's tail, past "file3.txt" (bytes 1 to 9).
  nameTail[200] = 0x41;
  TRegistryEntry::Record pathTail = plain;
  // Byte 500 lies in the path field's tail, past "\data\sub0\" (bytes 257 to 267).
  pathTail[500] = 0x7F;
  TRegistryEntry::Record padding = plain;
  // Byte 533 lies in the padding between Level (529) and FileDate (536).
  padding[533] = 0xFF;
  TRegistryEntry::Record everything{};
  // Here byte i holds i mod 256, so both length bytes (0 and 256) are 0. Both text fields are then
  // empty and all their bytes are tail.
  for (std::size_t i = 0; i < everything.size(); ++i) everything[i] = static_cast<std::uint8_t>(i);
  for (const auto& record : {plain, nameTail, pathTail, padding, everything}) {
    const TRegistryEntry entry(record.data());
    EXPECT_EQ(entry.bytes(), record);
    // Constructing from the re-encoded bytes must give an entry equal to the first, so comparison
    // covers the preserved tail and padding bytes too.
    EXPECT_EQ(TRegistryEntry(entry.bytes().data()), entry);
  }

  // A new name or path clears that field's tail and keeps the other's.
  TRegistryEntry::Record bothTails = plain;
  bothTails[200] = 0x41;
  bothTails[500] = 0x42;
  TRegistryEntry renamed(bothTails.data());
  // "b" covers only byte 1, so the stray byte 0x41 at 200 has to be cleared by the rename itself.
  renamed.SetName("b");
  const auto afterName = renamed.bytes();
  EXPECT_EQ(afterName[200], 0);
  EXPECT_EQ(afterName[500], 0x42);
  renamed.SetPath("\\x\\");
  const auto afterPath = renamed.bytes();
  EXPECT_EQ(afterPath[500], 0);
  EXPECT_EQ(renamed.Key(), "\\x\\b");
  // Once both texts are set again, no stray byte is left: the record equals one built fresh with
  // the same fields.
  EXPECT_EQ(renamed.bytes(), [&] {
    TRegistryEntry fresh = MakeEntry(3);
    fresh.SetName("b");
    fresh.SetPath("\\x\\");
    return fresh.bytes();
  }());
}

TEST(ArchiveTrailer, LayoutAndRoundTrip) {
  // Fields in trailer order: checksum, entry count, a field written as 1, registry byte size,
  // registry offset, packing flag.
  TArchiveTrailer t{0x11223344u, 7, 1, 99, 4096, 1};
  const auto encoded = t.Encode();
  const Bytes b(encoded.begin(), encoded.end());
  EXPECT_EQ(U32At(b, 0), 0x11223344u);
  EXPECT_EQ(I32At(b, 4), 7);
  EXPECT_EQ(I32At(b, 8), 1);
  EXPECT_EQ(I32At(b, 12), 99);
  EXPECT_EQ(I32At(b, 16), 4096);
  EXPECT_EQ(b[20], 1);
  // Bytes 21 to 35 are unused and encoded as zeros, making the trailer 36 bytes long.
  for (std::size_t i = 21; i < 36; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(TArchiveTrailer::Decode(encoded.data()), t);
}

// Write, then check the result with the independent reading above and with the engine's reader.
TEST(ArchiveFormat, WrittenRegistryAndTrailerReadBackAtEveryLevel) {
  const TFileCompressionLevel levels[] = {fcNone, fcFastest, fcDefault, fcMaximum};
  // zlib levels matched by index to the four engine levels; -1 is zlib's default level. The
  // registry must equal zlib's own output at these levels byte for byte.
  const int zlibLevels[] = {0, 1, -1, 9};
  // 40 entries make 21,760 registry bytes: several inflate chunks, the last one partial.
  for (int count : {0, 1, 3, 40}) {
    for (std::size_t l = 0; l < 4; ++l) {
      SCOPED_TRACE("entries " + std::to_string(count) + ", level " + std::to_string(l));
      std::vector<TRegistryEntry> entries;
      for (int i = 0; i < count; ++i) entries.push_back(MakeEntry(i));
      const Bytes data = test::MakeBytes(1234, 9);

      TMemoryStream archive;
      archive.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
      const TArchiveTrailer written = WriteRegistry(archive, entries, levels[l]);
      const Bytes file = Contents(archive);

      // Independent reading.
      const std::size_t end = file.size() - 36;
      EXPECT_EQ(U32At(file, end),
                static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(end))));
      EXPECT_EQ(I32At(file, end + 4), count);
      EXPECT_EQ(I32At(file, end + 8), 1);
      // The registry runs from the data area's end (1234) to the trailer, so its length is end -
      // 1234.
      EXPECT_EQ(I32At(file, end + 12), static_cast<std::int32_t>(end - data.size()));
      EXPECT_EQ(I32At(file, end + 16), 1234);
      EXPECT_EQ(file[end + 20], 1);
      const Bytes registry(file.begin() + 1234, file.begin() + static_cast<std::ptrdiff_t>(end));
      EXPECT_EQ(registry, test::ReferenceDeflate(RawRecords(entries), zlibLevels[l]));
      EXPECT_EQ(test::ReferenceInflate(registry, RawRecords(entries).size()), RawRecords(entries));

      // The engine's reading.
      TMemoryStream reread = StreamOf(file);
      // CheckArchive must decode the trailer that WriteRegistry returned, so the two halves agree
      // on the layout.
      const TrailerCheck check = CheckArchive(reread);
      ASSERT_TRUE(check.trailer.has_value());
      EXPECT_EQ(*check.trailer, written);
      const RegistryReadResult read = ReadRegistry(reread, *check.trailer);
      EXPECT_FALSE(read.incomplete);
      // The entries must come back in the order written and be equal field for field.
      EXPECT_EQ(read.entries, entries);
    }
  }
}

TEST(ArchiveFormat, LargeRegistryIsOneZlibStreamOfTheRecordsAtEveryLevel) {
  // Over a megabyte of records, deflated in one call rather than through the stream.
  std::vector<TRegistryEntry> entries;
  // 2000 records of 544 bytes come to 1,088,000 bytes.
  for (int i = 0; i < 2000; ++i) entries.push_back(MakeEntry(i));
  const Bytes records = RawRecords(entries);
  const Bytes data = test::MakeBytes(777, 3);
  // The checksum of the 777 data bytes alone. It is handed to WriteRegistry as crcBefore and
  // expected back from CheckArchive as dataAreaCrc.
  const auto dataCrc = static_cast<std::uint32_t>(crc32(0, data.data(), 777));
  for (const TFileCompressionLevel level : {fcNone, fcFastest, fcDefault, fcMaximum}) {
    SCOPED_TRACE(static_cast<int>(level));
    // The checksum of the data area given by the caller makes the same file as reading it back.
    for (const std::optional<std::uint32_t> crcBefore :
         {std::optional<std::uint32_t>(), std::optional(dataCrc)}) {
      TMemoryStream archive;
      archive.WriteBuffer(data.data(), 777);
      const TArchiveTrailer written = WriteRegistry(archive, entries, level, crcBefore);
      const Bytes file = Contents(archive);
      const std::size_t end = file.size() - 36;
      EXPECT_EQ(U32At(file, end),
                static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(end))));
      EXPECT_EQ(file[end + 20], 1);
      const Bytes registry(file.begin() + 777, file.begin() + static_cast<std::ptrdiff_t>(end));
      // Stored deflate blocks add only a few bytes per block, so fcNone stays under 1000 bytes of
      // overhead. The other levels must shrink the highly repetitive records below a quarter of
      // their size.
      EXPECT_LT(registry.size(), level == fcNone ? records.size() + 1000 : records.size() / 4);
      EXPECT_EQ(test::ReferenceInflate(registry, records.size()), records);

      TMemoryStream reread = StreamOf(file);
      const TrailerCheck check = CheckArchive(reread);
      ASSERT_TRUE(check.trailer.has_value());
      EXPECT_EQ(*check.trailer, written);
      EXPECT_EQ(check.dataAreaCrc, dataCrc);
      EXPECT_EQ(ReadRegistry(reread, *check.trailer).entries, entries);

      // Opening reads the same, the registry inflated beside the checksum; a damaged byte anywhere
      // refuses the file and yields no entries.
      TMemoryStream opened = StreamOf(file);
      const ArchiveContents contents = ReadArchive(opened);
      EXPECT_EQ(contents.check.trailer, written);
      EXPECT_EQ(contents.registry.entries, entries);
      EXPECT_FALSE(contents.registry.incomplete);
      Bytes damaged = file;
      // Byte 100 lies inside the 777-byte data area. This proves the whole-file checksum covers
      // the data area, not only the registry.
      damaged[100] ^= 1;
      TMemoryStream refused = StreamOf(damaged);
      const ArchiveContents none = ReadArchive(refused);
      EXPECT_FALSE(none.check.trailer.has_value());
      EXPECT_EQ(none.check.problem, TrailerProblem::ChecksumMismatch);
      // A refused file yields no entries at all, not a partial registry.
      EXPECT_TRUE(none.registry.entries.empty());
    }
  }
}

TEST(ArchiveFormat, EmptyArchiveIsTheZlibStreamOfNothingPlusTrailer) {
  TMemoryStream archive;
  WriteRegistry(archive, {}, fcDefault);
  // This fixed byte sequence is the zlib stream that deflating no input at the default level
  // produces.
  const Bytes emptyStream = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  // The expected file has no data area, the empty stream as its registry, count 0, offset 0 and
  // packing flag 1.
  EXPECT_EQ(Contents(archive), test::BuildArchive({}, emptyStream, 0, 0, 1));
}

TEST(ArchiveFormat, ZeroLengthFileIsAValidEmptyArchive) {
  TMemoryStream empty;
  const TrailerCheck check = CheckArchive(empty);
  ASSERT_TRUE(check.trailer.has_value());
  // A zero-length file is the only input shorter than 36 bytes that is accepted. It reads as a
  // default trailer and an empty registry.
  EXPECT_EQ(*check.trailer, TArchiveTrailer{});
  const RegistryReadResult read = ReadRegistry(empty, *check.trailer);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_FALSE(read.incomplete);
}

TEST(ArchiveFormat, RawRegistryReadsLikeADeflatedOne) {
  const std::vector<TRegistryEntry> entries = {MakeEntry(1), MakeEntry(2), MakeEntry(3)};
  const Bytes data = test::MakeBytes(100, 4);
  // A packing flag of 0 marks the registry as raw records: three records at offset 100, right
  // after the 100 data bytes.
  TMemoryStream archive = StreamOf(test::BuildArchive(data, RawRecords(entries), 3, 100, 0));
  const TrailerCheck check = CheckArchive(archive);
  ASSERT_TRUE(check.trailer.has_value());
  const RegistryReadResult read = ReadRegistry(archive, *check.trailer);
  EXPECT_FALSE(read.incomplete);
  EXPECT_EQ(read.entries, entries);
}

TEST(ArchiveFormat, RegistryFallsBackToRawEntriesWhenDeflatingFails) {
  // A level outside the four known ones makes zlib refuse to start deflating.
  const auto badLevel = static_cast<TFileCompressionLevel>(200);
  const std::vector<TRegistryEntry> entries = {MakeEntry(1), MakeEntry(2)};
  const Bytes data = test::MakeBytes(50, 5);
  TMemoryStream archive;
  archive.WriteBuffer(data.data(), 50);
  const TArchiveTrailer t = WriteRegistry(archive, entries, badLevel);
  // When deflating fails, the trailer's RegistryPacked and RegistrySize are both 0, and the
  // registry is written raw.
  EXPECT_EQ(t.RegistryPacked, 0);
  EXPECT_EQ(t.RegistrySize, 0);
  // The file must be exactly the data, the raw records and a trailer with count 2, offset 50 and
  // packing flag 0. So no partial deflate output may be left behind.
  EXPECT_EQ(Contents(archive), test::BuildArchive(data, RawRecords(entries), 2, 50, 0));
}

TEST(ArchiveFormat, HostileTrailersAreRefused) {
  const std::vector<TRegistryEntry> two = {MakeEntry(1), MakeEntry(2)};
  const Bytes packedTwo = test::ReferenceDeflate(RawRecords(two), -1);
  const Bytes data = test::MakeBytes(64, 6);
  struct Case {
    const char* what;
    Bytes file;
    TrailerProblem problem;
  };
  Bytes badCrc = test::BuildArchive(data, packedTwo, 2, 64, 1);
  // Byte 3 lies in the 64-byte data area, so only the checksum can notice the change.
  badCrc[3] ^= 1;
  const Case cases[] = {
      {"1 byte", Bytes(1, 0), TrailerProblem::ChecksumMismatch},
      {"35 zero bytes", Bytes(35, 0), TrailerProblem::ChecksumMismatch},
      {"a damaged data byte", badCrc, TrailerProblem::ChecksumMismatch},
      {"negative entry count", test::BuildArchive(data, packedTwo, -1, 64, 1),
       TrailerProblem::ImpossibleRegistry},
      {"negative offset", test::BuildArchive(data, packedTwo, 2, -5, 1),
       TrailerProblem::ImpossibleRegistry},
      {"offset inside the trailer",
       test::BuildArchive(data, packedTwo, 2, 64 + static_cast<std::int32_t>(packedTwo.size()) + 1,
                          1),
       TrailerProblem::ImpossibleRegistry},
      {"offset far past the end",
       test::BuildArchive(data, packedTwo, 2, std::numeric_limits<std::int32_t>::max(), 1),
       TrailerProblem::ImpossibleRegistry},
      {"raw registry shorter than its count", test::BuildArchive(data, RawRecords(two), 3, 64, 0),
       TrailerProblem::ImpossibleRegistry},
      {"deflated count beyond any expansion",
       test::BuildArchive(data, packedTwo, std::numeric_limits<std::int32_t>::max(), 64, 1),
       TrailerProblem::ImpossibleRegistry},
      {"unknown packing", test::BuildArchive(data, packedTwo, 2, 64, 7),
       TrailerProblem::ImpossibleRegistry},
  };
  for (const auto& c : cases) {
    TMemoryStream archive = StreamOf(c.file);
    const TrailerCheck check = CheckArchive(archive);
    EXPECT_FALSE(check.trailer.has_value()) << c.what;
    EXPECT_EQ(check.problem, c.problem) << c.what;
  }
}

TEST(ArchiveFormat, DeflatedRegistryThatEndsEarlyKeepsOnlyWholeEntries) {
  std::vector<TRegistryEntry> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(MakeEntry(i));
  const Bytes records = RawRecords(ten);
  // 544 * 3 + 272 = 1904 bytes: three whole records and half of the fourth.
  const Bytes threeAndAHalf(records.begin(), records.begin() + 544 * 3 + 272);
  const Bytes garbage = test::MakeBytes(300, 8);
  Bytes cutStream = test::ReferenceDeflate(records, 9);
  // Halving the maximum-level stream drops its end and its Adler-32 check, so inflating stops
  // before the tenth record.
  cutStream.resize(cutStream.size() / 2);

  struct Case {
    const char* what;
    Bytes registry;
    std::size_t wholeEntries;  // 0: not known in advance
  };
  const Case cases[] = {
      {"stream of 3.5 entries claiming 10", test::ReferenceDeflate(threeAndAHalf, -1), 3},
      {"garbage instead of a zlib stream", garbage, 0},
      {"stream cut in half", cutStream, 0},
  };
  for (const auto& c : cases) {
    // Each registry sits at offset 0 with no data area, and each trailer claims 10 deflated
    // entries. The checksum is correct, so CheckArchive accepts the file and only ReadRegistry
    // meets the damage.
    TMemoryStream archive = StreamOf(test::BuildArchive({}, c.registry, 10, 0, 1));
    const TrailerCheck check = CheckArchive(archive);
    ASSERT_TRUE(check.trailer.has_value()) << c.what;
    const RegistryReadResult read = ReadRegistry(archive, *check.trailer);
    EXPECT_TRUE(read.incomplete) << c.what;
    // Bytes that do inflate past the damage are not the original entries, so only their count
    // is bounded there.
    if (c.wholeEntries > 0) {
      EXPECT_EQ(read.entries,
                std::vector<TRegistryEntry>(
                    ten.begin(), ten.begin() + static_cast<std::ptrdiff_t>(c.wholeEntries)))
          << c.what;
    } else {
      EXPECT_LT(read.entries.size(), 10u) << c.what;
    }
  }
}

TEST(DataBlock, StorageDecisionAndRoundTrip) {
  struct Case {
    const char* what;
    Bytes content;
    TFileCompressionLevel level;
    std::uint8_t stored;
    std::uint8_t storedLevel;
  };
  const Case cases[] = {
      {"empty file", {}, fcDefault, 1, 0},
      {"fcNone is never smaller", test::MakeBytes(5000, 1, true), fcNone, 1, 0},
      {"compressible at fcFastest", test::MakeBytes(5000, 1, true), fcFastest, 0, 1},
      {"compressible at fcMaximum", test::MakeBytes(200000, 2, true), fcMaximum, 0, 3},
      {"random data", test::MakeBytes(70000, 3), fcDefault, 1, 0},
      {"one byte", Bytes{0x20}, fcMaximum, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream archive;
    const Bytes prefix = test::MakeBytes(77, 4);
    archive.WriteBuffer(prefix.data(), 77);
    TMemoryStream source = StreamOf(c.content);
    TRegistryEntry entry;
    entry.SetName("kept.txt");
    // WriteDataBlock fills in the size, packed size, offset, checksum, Stored and Level of the
    // entry, but leaves the name as set.
    WriteDataBlock(archive, source, c.level, entry);

    EXPECT_EQ(entry.Name(), "kept.txt");
    EXPECT_EQ(entry.Size(), static_cast<std::int32_t>(c.content.size()));
    // The block is appended at the archive's end, here after the 77-byte prefix, and Offset
    // records where it starts.
    EXPECT_EQ(entry.Offset(), 77);
    EXPECT_EQ(entry.Stored(), c.stored);
    EXPECT_EQ(entry.Level(), c.storedLevel);
    EXPECT_EQ(entry.Crc(), static_cast<std::uint32_t>(
                               crc32(0, c.content.data(), static_cast<uInt>(c.content.size()))));
    // Nothing but the block is appended, so the archive grows by exactly PackedSize.
    EXPECT_EQ(archive.Size(), 77 + entry.PackedSize());
    if (c.stored == 1) {
      EXPECT_EQ(entry.PackedSize(), entry.Size());
    } else {
      EXPECT_LT(entry.PackedSize(), entry.Size());
    }

    TMemoryStream out;
    // ReadDataBlock returns the CRC-32 of what it wrote to out, and that must match the entry's
    // recorded checksum.
    EXPECT_EQ(ReadDataBlock(archive, entry, out), entry.Crc());
    EXPECT_EQ(out.data(), c.content);
  }
}

TEST(DataBlock, DamagedBlocksRaiseInsteadOfProducingShortOutput) {
  const Bytes content = test::MakeBytes(100000, 5, true);
  TMemoryStream archive;
  TMemoryStream source = StreamOf(content);
  TRegistryEntry entry;
  WriteDataBlock(archive, source, fcDefault, entry);
  ASSERT_EQ(entry.Stored(), 0);

  TRegistryEntry claimsMore = entry;
  // One byte more than the deflated stream can give must raise EZlibError rather than return short
  // output.
  claimsMore.SetSize(entry.Size() + 1);
  TMemoryStream out;
  EXPECT_THROW(ReadDataBlock(archive, claimsMore, out), EZlibError);

  TMemoryStream cut =
      StreamOf(Bytes(archive.data().begin(), archive.data().begin() + entry.PackedSize() / 2));
  EXPECT_THROW(ReadDataBlock(cut, entry, out), EZlibError);

  TRegistryEntry storedPastEnd = entry;
  storedPastEnd.SetStored(1);
  // Marked as stored and starting 10 bytes before the archive's end, reading Size bytes would
  // overrun the stream. This raises a stream error, not a zlib one.
  storedPastEnd.SetOffset(entry.PackedSize() - 10);
  EXPECT_THROW(ReadDataBlock(archive, storedPastEnd, out), EStreamError);

  // A negative Size is no length at all: damaged, not an empty file.
  for (const bool stored : {false, true}) {
    TRegistryEntry negative = entry;
    negative.SetStored(std::uint8_t{stored});
    negative.SetSize(-1308622848);
    EXPECT_ANY_THROW(ReadDataBlock(archive, negative, out)) << "stored " << stored;
  }
  // None of the failed reads above left any bytes in out.
  EXPECT_EQ(out.Size(), 0);
}

// A source whose reads fail once `readable` bytes lie before the read position's end.
class BrokenSource final : public TStream {
 public:
  BrokenSource(const Bytes& bytes, std::int64_t readable) : readable_(readable) {
    inner.data() = bytes;
  }
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // The check runs before reading, so a failing call moves no bytes. Here a read may end exactly
    // at readable_ but not past it.
    if (inner.Position() + count > readable_) throw EStreamError("Stream read error");
    return inner.Read(buffer, count);
  }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    return inner.Write(buffer, count);
  }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    return inner.Seek(offset, origin);
  }

 private:
  TMemoryStream inner;
  std::int64_t readable_;
};

// The block a pieced write appends after a 77-byte prefix, with its entry.
struct PiecedBlock {
  TRegistryEntry entry;
  Bytes archive;
};

PiecedBlock WritePieced(const Bytes& content, TFileCompressionLevel level, const PieceWork& work) {
  TMemoryStream archive;
  const Bytes prefix = test::MakeBytes(77, 4);
  archive.WriteBuffer(prefix.data(), 77);
  TMemoryStream source = StreamOf(content);
  PiecedBlock block;
  // The empty argument is for progress reporting; the work settings pass straight through to
  // WritePiecedDataBlock.
  WritePiecedDataBlock(archive, source, level, block.entry, {}, work);
  block.archive = archive.data();
  return block;
}

TEST(DataBlock, PiecedBlockIsOneZlibStreamTheSameWhateverTheThreads) {
  constexpr std::size_t kPiece = 4096;
  // 10 * 4096 + 5 = 40,965 bytes. The sizes below fall just under, on and just over piece
  // boundaries, plus the whole buffer.
  const Bytes text = test::MakeBytes(10 * kPiece + 5, 9, true);
  for (const std::size_t size :
       {kPiece - 1, kPiece, kPiece + 1, 3 * kPiece, 3 * kPiece + 1, text.size()}) {
    SCOPED_TRACE(size);
    const Bytes content(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    const PiecedBlock one = WritePieced(content, fcDefault, {1, kPiece});
    for (const unsigned threads : {2u, 3u}) {
      const PiecedBlock more = WritePieced(content, fcDefault, {threads, kPiece});
      // The archive and the entry record must be byte-identical whatever the thread count, so the
      // output is fixed by the input and the piece size alone.
      EXPECT_TRUE(more.archive == one.archive) << threads << " threads";
      EXPECT_TRUE(more.entry.bytes() == one.entry.bytes()) << threads << " threads";
    }
    const TRegistryEntry& entry = one.entry;
    ASSERT_EQ(entry.Stored(), 0);
    // Level holds the requested level's enum value.
    EXPECT_EQ(entry.Level(), fcDefault);
    EXPECT_EQ(entry.Offset(), 77);
    EXPECT_EQ(entry.Size(), static_cast<std::int32_t>(size));
    EXPECT_EQ(entry.Crc(), static_cast<std::uint32_t>(
                               crc32(0, content.data(), static_cast<uInt>(content.size()))));
    ASSERT_EQ(one.archive.size(), 77u + static_cast<std::size_t>(entry.PackedSize()));

    // Plain zlib takes the block as exactly one stream of the contents.
    const Bytes block(one.archive.begin() + 77, one.archive.end());
    Bytes inflated(size);
    auto produced = static_cast<uLongf>(size);
    auto consumed = static_cast<uLong>(block.size());
    // uncompress2 reports the input it consumed. Equality with the block's size shows the pieces
    // form one zlib stream with nothing after it.
    ASSERT_EQ(uncompress2(inflated.data(), &produced, block.data(), &consumed), Z_OK);
    EXPECT_EQ(consumed, block.size());
    EXPECT_TRUE(inflated == content);
    // So does the decompression stream.
    TMemoryStream archive = StreamOf(one.archive);
    // The decompression stream reads from the archive's current position, so it is moved to the
    // block's start.
    archive.SetPosition(77);
    TDecompressionStream inflater(archive);
    Bytes read(size);
    EXPECT_EQ(inflater.Read(read.data(), static_cast<std::int64_t>(size)),
              static_cast<std::int64_t>(size));
    EXPECT_TRUE(read == content);
  }
}

TEST(DataBlock, PiecedBlockThatDoesNotShrinkIsTheSourceItself) {
  constexpr std::size_t kPiece = 4096;
  struct Case {
    const char* what;
    Bytes content;
    TFileCompressionLevel level;
  };
  const Case cases[] = {
      {"empty", {}, fcDefault},
      {"one byte", {0x20}, fcMaximum},
      {"random pieces", test::MakeBytes(5 * kPiece + 3, 10), fcDefault},
      {"fcNone", test::MakeBytes(2 * kPiece + 1, 11, true), fcNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const unsigned threads : {1u, 2u}) {
      const PiecedBlock block = WritePieced(c.content, c.level, {threads, kPiece});
      // Whenever the pieced output would not be smaller, the entry is marked stored with level 0,
      // and the source bytes are copied in its place.
      EXPECT_EQ(block.entry.Stored(), 1);
      EXPECT_EQ(block.entry.Level(), 0);
      EXPECT_EQ(block.entry.PackedSize(), static_cast<std::int32_t>(c.content.size()));
      EXPECT_EQ(block.entry.Crc(), static_cast<std::uint32_t>(crc32(
                                       0, c.content.data(), static_cast<uInt>(c.content.size()))));
      EXPECT_TRUE(Bytes(block.archive.begin() + 77, block.archive.end()) == c.content);
    }
  }
}

TEST(DataBlock, LargeSourceIsWrittenInPiecesTheSameWhateverTheThreads) {
  // 4099 bytes past kInMemoryDeflateLimit.
  const Bytes content =
      test::MakeBytes(static_cast<std::size_t>(kInMemoryDeflateLimit) + 4099, 12, true);
  std::vector<Bytes> archives;
  for (const unsigned threads : {1u, 2u}) {
    TMemoryStream archive;
    TMemoryStream source = StreamOf(content);
    TRegistryEntry entry;
    std::int64_t lastDone = 0;
    WriteDataBlock(archive, source, fcFastest, entry,
                   [&lastDone](std::int64_t done) {
                     // Progress must rise strictly on each call and end at the content's full
                     // size.
                     EXPECT_GT(done, lastDone);
                     lastDone = done;
                   },
                   {threads});
    EXPECT_EQ(lastDone, static_cast<std::int64_t>(content.size()));
    ASSERT_EQ(entry.Stored(), 0);
    TMemoryStream out;
    EXPECT_EQ(ReadDataBlock(archive, entry, out), entry.Crc());
    EXPECT_TRUE(out.data() == content);
    archives.push_back(archive.data());
  }
  // The deflated bytes written with one thread and with two must be identical.
  EXPECT_TRUE(archives[0] == archives[1]);
}

TEST(DataBlock, FailedPiecedWriteLeavesTheArchiveAsLongAsItWas) {
  constexpr std::size_t kPiece = 4096;
  const Bytes content = test::MakeBytes(6 * kPiece, 13, true);
  for (const unsigned threads : {1u, 2u}) {
    TMemoryStream archive;
    const Bytes prefix = test::MakeBytes(77, 4);
    archive.WriteBuffer(prefix.data(), 77);
    // Reads may go up to 16,394 bytes, which is 4 * 4096 + 10. The failure therefore comes partway
    // into the fifth piece, after earlier pieces may already have been deflated.
    BrokenSource source(content, 4 * kPiece + 10);
    TRegistryEntry entry;
    EXPECT_THROW(WritePiecedDataBlock(archive, source, fcDefault, entry, {}, {threads, kPiece}),
                 EStreamError);
    // After the error the archive must be cut back to its 77-byte prefix, whatever the thread
    // count, so no partial block stays behind.
    EXPECT_TRUE(archive.data() == prefix) << threads << " threads";
  }
}

// A zlib stream of `content` made by zlib itself at `level`, flushed with `flush` every `every`
// bytes of input, as the deflated block of an entry at offset 0 of an archive.
TMemoryStream ZlibBlock(const Bytes& content, int level, int flush, std::size_t every,
                        TRegistryEntry& entry) {
  // The test helper produces the stream; the entry is then filled to point at it from offset 0 as
  // a deflated block.
  const Bytes out = test::DeflateWithFlushes(content, {level, flush, every});
  entry.SetSize(static_cast<std::int32_t>(content.size()));
  entry.SetPackedSize(static_cast<std::int32_t>(out.size()));
  entry.SetOffset(0);
  entry.SetStored(0);
  return StreamOf(out);
}

TEST(DataBlock, LargeBlocksInflateTheSameWhateverTheThreadsAndHowTheyWereDeflated) {
  // 300,001 bytes past kInMemoryDeflateLimit, so reading goes beyond the in-memory case.
  const std::size_t kLarge = static_cast<std::size_t>(kInMemoryDeflateLimit) + 300001;
  Bytes content = test::MakeBytes(kLarge, 14, true);
  // The bytes of a piece's end mark in the contents: kept verbatim, they look like marks.
  for (std::size_t at = 1234; at + 4 < content.size(); at += 99991) {
    std::copy(kPieceEndMark.begin(), kPieceEndMark.end(),
              content.begin() + static_cast<std::ptrdiff_t>(at));
  }
  struct Case {
    const char* what;
    std::function<TMemoryStream(TRegistryEntry&)> make;
  };
  const Case cases[] = {
      {"written in pieces",
       [&](TRegistryEntry& entry) {
         TMemoryStream archive;
         TMemoryStream source = StreamOf(content);
         WriteDataBlock(archive, source, fcDefault, entry);
         EXPECT_EQ(entry.Stored(), 0);
         return archive;
       }},
      {"written in pieces, unused bytes behind the stream",
       [&](TRegistryEntry& entry) {
         TMemoryStream archive;
         TMemoryStream source = StreamOf(content);
         WriteDataBlock(archive, source, fcDefault, entry);
         const Bytes unused = test::MakeBytes(1000, 16);
         archive.Seek(0, SeekOrigin::End);
         archive.WriteBuffer(unused.data(), static_cast<std::int64_t>(unused.size()));
         // PackedSize now includes 1000 bytes after the zlib stream. The reader must stop at the
         // stream's end and ignore them.
         entry.SetPackedSize(entry.PackedSize() + 1000);
         return archive;
       }},
      {"one stream without flushes",
       [&](TRegistryEntry& entry) {
         return ZlibBlock(content, 6, Z_NO_FLUSH, content.size(), entry);
       }},
      {"sync flushes, later pieces referring back",
       [&](TRegistryEntry& entry) { return ZlibBlock(content, 6, Z_SYNC_FLUSH, 300000, entry); }},
      {"stored blocks holding marks",
       [&](TRegistryEntry& entry) { return ZlibBlock(content, 0, Z_SYNC_FLUSH, 700000, entry); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRegistryEntry entry;
    TMemoryStream archive = c.make(entry);
    for (const unsigned threads : {1u, 2u, 3u}) {
      TMemoryStream out;
      std::int64_t lastDone = 0;
      const std::uint32_t crc = ReadDataBlock(
          archive, entry, out,
          [&lastDone](std::int64_t done) {
            EXPECT_GT(done, lastDone);
            lastDone = done;
          },
          threads);
      // The returned checksum must be that of the whole content, whichever way the stream was made
      // and whatever the thread count.
      EXPECT_EQ(crc, static_cast<std::uint32_t>(
                         crc32(0, content.data(), static_cast<uInt>(content.size()))))
          << threads;
      EXPECT_TRUE(out.data() == content) << threads << " threads";
      EXPECT_EQ(lastDone, static_cast<std::int64_t>(content.size()));
    }
  }
}

TEST(DataBlock, DamagedLargePiecedBlockReadsAsTheDecompressionStreamReadsIt) {
  const Bytes content =
      test::MakeBytes(static_cast<std::size_t>(kInMemoryDeflateLimit) + 5000, 15, true);
  TMemoryStream archive;
  TMemoryStream source = StreamOf(content);
  TRegistryEntry entry;
  WriteDataBlock(archive, source, fcFastest, entry);
  ASSERT_EQ(entry.Stored(), 0);
  // The byte halfway through the packed block. The block starts at offset 0, so this is also its
  // index in the archive's bytes.
  const auto middle = static_cast<std::size_t>(entry.PackedSize() / 2);

  struct Case {
    const char* what;
    Bytes block;
    TRegistryEntry entry;
  };
  std::vector<Case> cases;
  for (const std::size_t flips : {1u, 64u, 5000u}) {
    Bytes flipped = archive.data();
    // XOR-ing 1, 64 or 5000 bytes with 0x5A from the middle on damages the stream to growing
    // extents.
    for (std::size_t at = middle; at < middle + flips; ++at) flipped[at] ^= 0x5A;
    cases.push_back({"flipped", flipped, entry});
  }
  TRegistryEntry cutEntry = entry;
  // The cut entry claims only the bytes that remain, so the shortened block is not read past its
  // end.
  cutEntry.SetPackedSize(static_cast<std::int32_t>(middle));
  cases.push_back(
      {"cut",
       Bytes(archive.data().begin(), archive.data().begin() + static_cast<std::ptrdiff_t>(middle)),
       cutEntry});
  TRegistryEntry claimsMore = entry;
  claimsMore.SetSize(entry.Size() + 1);
  cases.push_back({"claims more", archive.data(), claimsMore});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What inflating the stream in order from its start makes of it: its bytes, or an error.
    std::optional<Bytes> expected;
    try {
      TMemoryStream block = StreamOf(c.block);
      TDecompressionStream inflater(block);
      Bytes read(static_cast<std::size_t>(c.entry.Size()));
      // A complete read makes the expected output. A short read leaves expected empty, just as a
      // thrown EZlibError does.
      if (inflater.Read(read.data(), c.entry.Size()) == c.entry.Size()) expected = read;
    } catch (const EZlibError&) {
    }
    for (const unsigned threads : {1u, 2u}) {
      SCOPED_TRACE(threads);
      TMemoryStream block = StreamOf(c.block);
      TMemoryStream out;
      // With threads, ReadDataBlock must give the same result as an in-order inflate: the same
      // bytes when that succeeds, EZlibError when it does not.
      if (expected) {
        ReadDataBlock(block, c.entry, out, {}, threads);
        EXPECT_TRUE(out.data() == *expected);
      } else {
        EXPECT_THROW(ReadDataBlock(block, c.entry, out, {}, threads), EZlibError);
      }
    }
  }
}

}  // namespace
}  // namespace qvx
