#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "engine/Crc32.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

TEST(Crc32, KnownValues) {
  struct Case {
    std::string text;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Crc32(c.text.data(), c.text.size()), c.crc) << '"' << c.text << '"';
  }
}

TEST(Crc32, UpdateInPiecesEqualsWhole) {
  const auto data = test::MakeBytes(100000, 7);
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < data.size(); at += 777) {
    crc = Crc32Update(crc, data.data() + at, std::min<std::size_t>(777, data.size() - at));
  }
  EXPECT_EQ(crc, Crc32(data.data(), data.size()));
  EXPECT_EQ(crc, crc32(0, data.data(), static_cast<uInt>(data.size())));
  // No bytes leave a checksum as it is, also with no buffer at all (an empty vector's data), where
  // the libraries' own calls start afresh.
  EXPECT_EQ(Crc32Update(crc, nullptr, 0), crc);
  EXPECT_EQ(Crc32Update(crc, data.data(), 0), crc);
}

TEST(Crc32, StreamLeavesBytesOutAndRestoresPosition) {
  // Larger than one read chunk, so the chunked loop and its last short piece both run.
  const auto data = test::MakeBytes(600001, 3);
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));

  struct Case {
    std::int64_t leaveOut;
    std::size_t covered;
  };
  const Case cases[] = {{0, data.size()}, {36, data.size() - 36}, {600001, 0}, {700000, 0}};
  for (const auto& c : cases) {
    stream.SetPosition(12345);
    EXPECT_EQ(StreamCrc32(stream, c.leaveOut), Crc32(data.data(), c.covered)) << c.leaveOut;
    EXPECT_EQ(stream.Position(), 12345);
  }
}

}  // namespace
}  // namespace qvx
