/*
 * Tests how the command processor splits a file into numbered pieces, reads the piece count back
 * and merges the pieces again. The first piece keeps the file's name and starts with a 20-byte
 * header, a zero byte followed by "SplitQVX32(n)" padded with spaces. The later pieces are named
 * with the numbers 1, 2 and so on appended. Merge reads the count from the header first and needs
 * it in SplitCount. Refused or impossible requests must leave every file exactly as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "cli/CommandProcessor.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;

class SplitMergeTest : public test::ScratchDirTest {
 protected:
  Bytes Header(int count) {
    std::string text = "SplitQVX32(" + std::to_string(count) + ")";
    // Padding to 19 characters plus the leading zero byte makes the header exactly 20 bytes.
    text.resize(19, ' ');
    // A zero byte, then the text (copied in place: GCC 12 mistakes an insert here for an overflow).
    Bytes header(1 + text.size(), 0);
    std::copy(text.begin(), text.end(), header.begin() + 1);
    return header;
  }
  void Split(const std::string& name, std::int32_t size) {
    processor.SplitSize = size;
    processor.SplitFile(WinPath(name));
  }
  void Merge(const std::string& name) {
    // MergeFile takes its piece count from SplitCount, so the count is read from the header first.
    processor.SplitCount = processor.GetSplitCount(WinPath(name));
    processor.MergeFile(WinPath(name));
  }

  InMemoryMessagesWindow window;
  InMemoryListingGrid grid;
  CommandProcessor processor{window, grid};
};

TEST_F(SplitMergeTest, PiecesHaveTheHeaderAndTheirSizesAndJoinBack) {
  struct Case {
    std::size_t fileSize;
    std::int32_t pieceSize;
    std::vector<std::size_t> pieceSizes;
  };
  // The header is counted in the piece size. For example, 3000000 + 20 = 3000020 bytes gives two
  // full pieces of 1456000 and a last piece of 88020, and 2500 + 20 gives 1000, 1000 and 520.
  const Case cases[] = {
      {3000000, 1456000, {1456000, 1456000, 88020}},
      {1980, 1000, {1000, 1000}},  // size + 20 an exact multiple: the last piece is full
      {980, 1000, {1000}},         // one piece: the header and the whole file
      {0, 1000, {20}},             // an empty file is the header alone
      {2500, 1000, {1000, 1000, 520}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileSize);
    const Bytes content = test::MakeBytes(c.fileSize, 3);
    WriteNative("x.dat", content);
    window.Clear();
    Split("x.dat", c.pieceSize);

    const int count = static_cast<int>(c.pieceSizes.size());
    EXPECT_EQ(window.lines(), (std::vector<std::string>{"Begin Split " + WinPath("x.dat"),
                                                        "End   Split " + WinPath("x.dat") + "    " +
                                                            std::to_string(count) + " files"}));
    Bytes joined;
    for (int k = 0; k < count; ++k) {
      const Bytes piece = ReadNative(k == 0 ? "x.dat" : "x.dat" + std::to_string(k));
      EXPECT_EQ(piece.size(), c.pieceSizes[static_cast<std::size_t>(k)]) << "piece " << k;
      // Drops the 20-byte header from piece 0, so the joined bytes must equal the original
      // content.
      joined.insert(joined.end(), piece.begin() + (k == 0 ? 20 : 0), piece.end());
    }
    const Bytes first = ReadNative("x.dat");
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 20), Header(count));
    EXPECT_EQ(joined, content);
    EXPECT_EQ(processor.GetSplitCount(WinPath("x.dat")), count);

    window.Clear();
    Merge("x.dat");
    EXPECT_EQ(ReadNative("x.dat"), content);
    EXPECT_EQ(window.lines().back(),
              "End   Merging " + WinPath("x.dat") + "     " + std::to_string(count) + " files");
    // A successful merge leaves only the rebuilt file; every numbered piece has been removed.
    EXPECT_EQ(ListNative(), std::vector<std::string>{"x.dat"}) << "every piece is gone";
  }
}

TEST_F(SplitMergeTest, SplitCountIsReadFromTheHeaderOnly) {
  const Bytes header = Header(12);
  // The marker without its leading zero byte still sits at offset 0, and its count is still read.
  Bytes atZero(header.begin() + 1, header.end());
  atZero.push_back(' ');
  Bytes late(4, ' ');
  late.insert(late.end(), header.begin() + 1, header.end());
  Bytes bad = Header(1);
  // Index 12 of Header(1) is the digit after "SplitQVX32(", so the count there is no number.
  bad[12] = 'z';
  struct Case {
    const char* what;
    Bytes content;
    std::int32_t count;
  };
  const Case cases[] = {
      {"header", header, 12},
      {"marker at offset 0", atZero, 12},
      {"marker at offset 4", late, 0},
      {"count not a number", bad, 0},
      {"shorter than 20 bytes", Bytes(header.begin(), header.begin() + 19), 0},
      {"an ordinary file", test::MakeBytes(100, 1), 0},
  };
  for (const auto& c : cases) {
    WriteNative("f", c.content);
    EXPECT_EQ(processor.GetSplitCount(WinPath("f")), c.count) << c.what;
  }
  EXPECT_EQ(processor.GetSplitCount(WinPath("missing")), 0);
  // A missing file and a wildcard name both give a count of 0 rather than an error.
  EXPECT_EQ(processor.GetSplitCount(WinPath("*")), 0);
}

TEST_F(SplitMergeTest, MissingPieceLeavesEverythingAsItWas) {
  WriteNative("x.dat", test::MakeBytes(2500, 4));
  Split("x.dat", 1000);
  std::filesystem::remove(NativePath("x.dat1"));
  const Bytes first = ReadNative("x.dat");
  const Bytes last = ReadNative("x.dat2");
  window.Clear();
  // The missing middle piece is found before anything is written, so the first and last pieces
  // keep their bytes.
  EXPECT_THROW(Merge("x.dat"), ECommandFailed);
  EXPECT_EQ(window.lines().back(), "Error, split files count, in " + WinPath("x.dat"));
  EXPECT_EQ(ReadNative("x.dat"), first);
  EXPECT_EQ(ReadNative("x.dat2"), last);
  EXPECT_EQ(ListNative(), (std::vector<std::string>{"x.dat", "x.dat2"}));
}

TEST_F(SplitMergeTest, MergeStopsAtTheCountAndNeverTruncates) {
  const Bytes content = test::MakeBytes(1500, 5);
  WriteNative("x.dat", content);
  Split("x.dat", 1000);
  // A file under the next piece name belongs to someone else.
  WriteNative("x.dat2", "not a piece");
  // 1500 + 20 bytes makes two pieces, so merging stops at x.dat1 and leaves the unrelated x.dat2
  // untouched.
  Merge("x.dat");
  EXPECT_EQ(ReadNative("x.dat"), content);
  const std::string stranger = "not a piece";
  EXPECT_EQ(ReadNative("x.dat2"), Bytes(stranger.begin(), stranger.end()));

  // The first piece cannot become piece 0 while that name is taken.
  Split("x.dat", 1000);
  WriteNative("x.dat0", "mine");
  const Bytes first = ReadNative("x.dat");
  // The merge fails before changing anything, so both the first piece and the file that holds that
  // name keep their bytes.
  EXPECT_THROW(Merge("x.dat"), ECommandFailed);
  EXPECT_EQ(ReadNative("x.dat"), first);
  EXPECT_EQ(ReadNative("x.dat0"), (Bytes{'m', 'i', 'n', 'e'}));
}

TEST_F(SplitMergeTest, RefusedSplitsAndMergesWriteNothing) {
  const Bytes content = test::MakeBytes(5000, 6);
  WriteNative("x.dat", content);
  // Each size is refused with a message naming it; 20 is exactly the header's length.
  for (const std::int32_t size : {20, 1, -5}) {
    window.Clear();
    EXPECT_THROW(Split("x.dat", size), ECommandFailed) << size;
    EXPECT_EQ(window.lines(),
              std::vector<std::string>{"Invalid split size " + std::to_string(size)});
  }
  // Zero is refused as well; only the file list and the content are checked afterwards.
  EXPECT_THROW(Split("x.dat", 0), ECommandFailed);
  EXPECT_EQ(ListNative(), std::vector<std::string>{"x.dat"});
  EXPECT_EQ(ReadNative("x.dat"), content);

  // Not split: left unchanged, with a message.
  window.Clear();
  EXPECT_THROW(Merge("x.dat"), ECommandFailed);
  EXPECT_EQ(window.lines(), std::vector<std::string>{"Not a split file " + WinPath("x.dat")});
  EXPECT_EQ(ReadNative("x.dat"), content);

  // Names with wildcards and missing files.
  window.Clear();
  // Wildcard names neither throw nor print anything.
  Split("*.dat", 1000);
  Merge("x?dat");
  EXPECT_TRUE(window.lines().empty());
  for (const auto& run : {std::function<void()>([this] { Split("none", 1000); }),
                          std::function<void()>([this] { Merge("none"); })}) {
    window.Clear();
    EXPECT_THROW(run(), ECommandFailed);
    EXPECT_EQ(window.lines(), std::vector<std::string>{"File not found " + WinPath("none")});
  }
  EXPECT_EQ(ListNative(), std::vector<std::string>{"x.dat"});
}

}  // namespace
}  // namespace qvx
