// Reads the split header of a file holding arbitrary bytes and compares the piece count with a
// plain reading of the header's layout; then joins the pieces the header asks for: with every piece
// present the joined file must be exactly the pieces' data in order and only those pieces are
// removed; with pieces missing, every piece must stay as it was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CommandProcessor.h"
#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"
#include "fuzz/FuzzSupport.h"
#include "tests/ScratchDirectory.h"

namespace {

using qvx::fuzz::Bytes;

constexpr std::size_t kHeaderSize = 20;
// Joining is tried when the header asks for at most this many pieces; above it the pieces are
// left missing on purpose.
constexpr std::int32_t kMostPiecesMade = 6;

// The count text of a first piece's header: the marker at one of the first four bytes, the text
// after the header's first "(" up to the next ")". None when the file cannot be a first piece.
std::optional<std::string> CountText(const Bytes& file) {
  if (file.size() < kHeaderSize) return std::nullopt;
  const std::string header(file.begin(), file.begin() + kHeaderSize);
  const std::size_t marker = header.find("SplitQVX32(");
  if (marker == std::string::npos || marker > 3) return std::nullopt;
  const std::string afterOpen = header.substr(header.find('(') + 1);
  const std::size_t close = afterOpen.find(')');
  if (close == std::string::npos) return std::nullopt;
  return afterOpen.substr(0, close);
}

std::int32_t ExpectedCount(const Bytes& file) {
  const std::optional<std::string> text = CountText(file);
  if (!text) return 0;
  try {
    return qvx::StrToInt(*text);
  } catch (const qvx::EConvertError&) {
    return 0;
  }
}

Bytes PieceContent(std::int32_t index, const Bytes& file) {
  Bytes content(file.size() % 97 + static_cast<std::size_t>(index),
                static_cast<std::uint8_t>('a' + index));
  content.push_back('\n');
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, data + size);
  const qvx::test::ScratchDirectory scratch;
  qvx::fuzz::WriteFile(scratch.Native("x.dat"), file);
  qvx::InMemoryMessagesWindow messages;
  qvx::InMemoryListingGrid grid;
  qvx::CommandProcessor processor(messages, grid);

  const std::int32_t count = processor.GetSplitCount(scratch.Windows("x.dat"));
  if (count != ExpectedCount(file)) qvx::fuzz::Fail("split count differs from the header's text");
  if (count <= 0) return 0;

  // Pieces 1 to count-1 and one more that is not part of this split when the count is small;
  // otherwise fewer pieces than the count needs.
  Bytes joined(file.begin() + kHeaderSize, file.end());
  const bool allPresent = count <= kMostPiecesMade;
  const std::int32_t made = allPresent ? count : kMostPiecesMade - 1;
  for (std::int32_t k = 1; k <= made; ++k) {
    const Bytes piece = PieceContent(k, file);
    qvx::fuzz::WriteFile(scratch.Native("x.dat" + std::to_string(k)), piece);
    if (k < count) joined.insert(joined.end(), piece.begin(), piece.end());
  }
  const qvx::fuzz::TreeSnapshot before = qvx::fuzz::SnapshotTree(scratch.Native());

  processor.SplitCount = count;
  bool merged = true;
  try {
    processor.MergeFile(scratch.Windows("x.dat"));
  } catch (const std::exception&) {
    merged = false;
  }
  if (!allPresent) {
    if (merged) qvx::fuzz::Fail("a merge with pieces missing succeeded");
    if (qvx::fuzz::SnapshotTree(scratch.Native()) != before)
      qvx::fuzz::Fail("a failed merge changed the pieces");
    return 0;
  }
  if (!merged) qvx::fuzz::Fail("a merge with every piece present failed");
  if (qvx::fuzz::ReadFile(scratch.Native("x.dat")) != joined)
    qvx::fuzz::Fail("the joined file is not the pieces' data in order");
  for (std::int32_t k = 0; k <= made; ++k) {
    const bool exists = std::filesystem::exists(scratch.Native("x.dat" + std::to_string(k)));
    if (exists != (k == count)) qvx::fuzz::Fail("the merge removed other pieces than it joined");
  }
  return 0;
}
