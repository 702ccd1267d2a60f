// Deleting entries and renaming one entry. Both write a complete new archive beside the old one
// and put it in place in one step: deleting copies the kept data blocks one by one (so the blocks
// of deleted entries and any bytes no entry refers to are dropped), renaming copies the data area
// unchanged and only writes a new registry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/ArchiveRewrite.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/File.h"
#include "platform/WindowsPath.h"

namespace qvx {

void TZLBArchive::DeleteFiles(const std::string& mask) {
  WorkList.clear();
  const std::string trimmed(platform::TrimBlanks(mask));
  if (trimmed.empty()) return;
  // Only for its check: with no archive open the operation ends here, before anything is locked.
  FileCount();

  ChangeGuard guard(*this);
  // Also when nothing was selected: the archive is then rewritten with the same entries.
  DeleteIndexes(SelectEntries(trimmed, false, WithoutFiles));
}

void TZLBArchive::DeleteEntries(std::vector<std::string>& list) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  ChangeGuard guard(*this);

  // Each list item deletes one entry with its key: an entry whose key matches exactly goes before
  // one that matches without regard to the case of A-Z, and an earlier entry before a later one.
  // The candidates of each key are kept in registry order; an entry already taken is passed over.
  std::unordered_map<std::string, std::deque<std::size_t>> exactKeys;
  std::unordered_map<std::string, std::deque<std::size_t>> foldedKeys;
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const std::string key = Files[i].Key();
    exactKeys[key].push_back(i);
    foldedKeys[platform::FoldAsciiCase(key)].push_back(i);
  }
  std::vector<bool> deleted(Files.size(), false);
  const auto take = [&deleted](auto& candidates, const std::string& key) -> bool {
    const auto found = candidates.find(key);
    if (found == candidates.end()) return false;
    std::deque<std::size_t>& queue = found->second;
    while (!queue.empty() && deleted[queue.front()]) queue.pop_front();
    if (queue.empty()) return false;
    deleted[queue.front()] = true;
    queue.pop_front();
    return true;
  };
  std::vector<bool> taken(list.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string key = PathKey(list[i]);
    taken[i] = take(exactKeys, key) || take(foldedKeys, platform::FoldAsciiCase(key));
  }
  std::vector<std::string> untaken;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!taken[i]) untaken.push_back(std::move(list[i]));
  }
  list = std::move(untaken);
  std::vector<int> indexes;
  for (std::size_t i = 0; i < Files.size(); ++i) {
    if (deleted[i]) indexes.push_back(static_cast<int>(i));
  }
  DeleteIndexes(indexes);
}

void TZLBArchive::DeleteIndexes(const std::vector<int>& indexes) {
  const std::string name = ArchiveFileName;
  // The plan: the entries kept, and a line for each one deleted, in registry order.
  std::vector<bool> deleted(Files.size(), false);
  for (const int index : indexes) deleted[static_cast<std::size_t>(index)] = true;
  std::vector<TRegistryEntry> kept;
  kept.reserve(Files.size());
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const TRegistryEntry& entry = Files[i];
    if (!deleted[i]) {
      kept.push_back(entry);
      continue;
    }
    SetOperation(TOperationKind::Update, texts::kDeleting + entry.Key(), 0);
    ReportProgress();
  }

  // The commit: Files stays as it is on disk until the new data area is complete, so a failure
  // before the commit leaves the engine in step with the unchanged archive.
  ArchiveRewrite rewrite(name);
  {
    platform::File source = OpenArchiveForReading();
    std::int64_t total = 0;
    for (const TRegistryEntry& entry : kept) total += std::max(entry.PackedSize(), 0);
    SetOperation(TOperationKind::Update, name, total);
    std::int64_t done = 0;
    for (TRegistryEntry& entry : kept) {
      rewrite.CopyBlock(source, entry, [&](std::int64_t piece) { ReportBytes(done += piece); });
    }
  }
  FinishRewrite(rewrite, std::move(kept));
}

void TZLBArchive::RenameEntry(const std::string& oldName, const std::string& newName) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  ChangeGuard guard(*this);
  const int index = IndexOfFile(oldName);
  if (index == -1) return;
  const std::string name = ArchiveFileName;

  // A new archive that has not been written yet has no entries, so the entry found lies in an
  // existing file. Its data area is copied whole, bytes that no entry refers to included.
  ArchiveRewrite rewrite(name);
  {
    platform::File source = OpenArchiveForReading();
    const std::int64_t dataSize = Trailer.RegistryOffset;
    SetOperation(TOperationKind::Update, name, dataSize);
    std::int64_t done = 0;
    rewrite.Append(
        source, 0, dataSize, [&](std::int64_t piece) { ReportBytes(done += piece); }, dataAreaCrc_);
  }

  // The new name's directory part is kept as given, drive included; an empty one leaves no path.
  std::vector<TRegistryEntry> entries = Files;
  TRegistryEntry& entry = entries[static_cast<std::size_t>(index)];
  const std::string_view directory = platform::DirectoryPart(newName);
  entry.SetName(platform::NamePart(newName));
  entry.SetPath(platform::WithTrailingBackslash(directory.substr(0, kMaxNameLength)));
  FinishRewrite(rewrite, std::move(entries));
}

}  // namespace qvx
