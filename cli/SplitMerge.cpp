// Splitting a file into numbered pieces and joining them again. The first piece keeps the file's
// name and begins with a 20-byte header that records the number of pieces.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/CommandProcessor.h"
#include "cli/CommandTexts.h"
#include "engine/ArchiveError.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/IoError.h"
#include "platform/WindowsPath.h"

namespace qvx {

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::string_view kHeaderMarker = "SplitQVX32(";
// The header holds the count in at most 7 digits.
constexpr std::int64_t kMaxPieces = 9999999;
// Pieces are copied through a buffer of this size.
constexpr std::size_t kCopyBlock = 2048;

std::string PieceName(const std::string& fileName, std::int64_t index) {
  return fileName + std::to_string(index);
}

// Copies `count` bytes (or up to the end of `from` when count is negative) from one file to the
// other in blocks, writing exactly what was read. Ctrl+C abandons the copy between two blocks.
void CopyBlocks(platform::File& from, platform::File& to, std::int64_t count) {
  std::array<char, kCopyBlock> block{};
  while (count != 0) {
    if (platform::InterruptRequested()) throw EArchiveCancelled();
    const std::size_t want =
        count < 0 ? kCopyBlock
                  : static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBlock));
    const std::size_t got = from.Read(block.data(), want);
    if (got == 0) return;
    to.Write(block.data(), got);
    if (count > 0) count -= static_cast<std::int64_t>(got);
  }
}

}  // namespace

std::int32_t CommandProcessor::GetSplitCount(const std::string& fileName) {
  if (platform::HasWildcard(fileName) || !platform::FileExists(fileName)) return 0;
  std::array<char, kHeaderSize> bytes{};
  platform::File file = platform::File::OpenRead(fileName);
  if (file.Read(bytes.data(), kHeaderSize) < kHeaderSize) return 0;
  const std::string_view header(bytes.data(), kHeaderSize);
  const auto marker = header.find(kHeaderMarker);
  if (marker == std::string_view::npos || marker >= 4) return 0;
  std::string_view count = header.substr(header.find('(') + 1);
  const auto close = count.find(')');
  if (close == std::string_view::npos) return 0;
  try {
    return StrToInt(std::string(count.substr(0, close)));
  } catch (const EConvertError&) {
    return 0;
  }
}

void CommandProcessor::SplitFile(const std::string& fileName) {
  if (platform::HasWildcard(fileName)) return;
  if (!platform::FileExists(fileName)) Fail(texts::kFileNotFound + fileName);
  const std::int64_t pieceSize = SplitSize;
  // A piece must hold the header, and the count must fit in the header's 7 digits; anything else
  // could never be joined again, so it is refused before a piece is written.
  if (pieceSize <= static_cast<std::int64_t>(kHeaderSize)) {
    Fail(texts::kInvalidSplitSize + std::to_string(SplitSize));
  }
  platform::File source = platform::File::OpenRead(fileName);
  const std::int64_t total = source.Size() + static_cast<std::int64_t>(kHeaderSize);
  const std::int64_t count = total / pieceSize + (total % pieceSize > 0 ? 1 : 0);
  if (count > kMaxPieces) {
    Fail(texts::kInvalidSplitSize + std::to_string(SplitSize));
  }
  messages_.Append(texts::kBeginSplit + fileName);

  std::string header(kHeaderSize, ' ');
  header[0] = '\0';
  const std::string text = std::string(kHeaderMarker) + std::to_string(count) + ")";
  header.replace(1, text.size(), text);

  std::int64_t written = 0;
  try {
    for (std::int64_t k = 0; k < count; ++k) {
      platform::File piece = platform::File::Create(PieceName(fileName, k));
      std::int64_t share = pieceSize;
      if (k == 0) {
        piece.Write(header.data(), kHeaderSize);
        share -= static_cast<std::int64_t>(kHeaderSize);
      }
      CopyBlocks(source, piece, k == count - 1 ? -1 : share);
      // On the disk before the first piece takes the file's place.
      piece.Sync();
      piece.Close();
      written = k + 1;
    }
    source.Close();
    // Piece 0 takes the file's place in one step, so the data always stands under some name.
    platform::RenameFile(PieceName(fileName, 0), fileName);
  } catch (...) {
    // The source stays; pieces of the failed split are removed.
    for (std::int64_t k = 0; k < written + 1 && k < count; ++k)
      platform::DeleteFile(PieceName(fileName, k));
    throw;
  }
  messages_.Append(texts::kEndSplit + fileName + "    " + std::to_string(count) + " files");
}

void CommandProcessor::MergeFile(const std::string& fileName) {
  if (platform::HasWildcard(fileName)) return;
  if (!platform::FileExists(fileName)) Fail(texts::kFileNotFound + fileName);
  // A file without a split header is left as it is.
  if (SplitCount <= 0) {
    Fail(texts::kNotSplit + fileName);
  }
  messages_.Append(texts::kBeginMerging + fileName + "     " + std::to_string(SplitCount) +
                   " files");
  const std::string first = PieceName(fileName, 0);
  // The first piece becomes piece 0 again; a file already under that name belongs to someone else.
  if (platform::FileExists(first) || platform::DirectoryExists(first)) {
    Fail(texts::kPieceNameTaken + first);
  }
  platform::RenameFile(fileName, first);

  std::int32_t joined = 0;
  try {
    platform::File output = platform::File::CreateNew(fileName);
    // Exactly SplitCount pieces: a file under the next piece name is not part of this split.
    while (joined < SplitCount && platform::FileExists(PieceName(fileName, joined))) {
      platform::File piece = platform::File::OpenRead(PieceName(fileName, joined));
      if (joined == 0)
        piece.Seek(static_cast<std::int64_t>(kHeaderSize), platform::SeekOrigin::Begin);
      CopyBlocks(piece, output, -1);
      ++joined;
    }
    output.Sync();
    output.Close();
  } catch (...) {
    platform::DeleteFile(fileName);
    platform::RenameFile(first, fileName);
    throw;
  }

  if (joined < SplitCount) {
    // A piece is missing: the first piece takes its name back and nothing is joined.
    platform::DeleteFile(fileName);
    platform::RenameFile(first, fileName);
    Fail(texts::kSplitCountError + fileName);
  }
  // The joined file is complete; a piece that cannot be removed is reported, the others go.
  std::optional<platform::IoError> notDeleted;
  for (std::int32_t k = 0; k < SplitCount; ++k) {
    const std::string piece = PieceName(fileName, k);
    if (!platform::DeleteFile(piece) && !notDeleted) notDeleted.emplace("delete", piece, errno);
  }
  if (notDeleted) throw *notDeleted;
  messages_.Append(texts::kEndMerging + fileName + "     " + std::to_string(joined) + " files");
}

}  // namespace qvx
