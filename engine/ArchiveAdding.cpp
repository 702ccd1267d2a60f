// Adding files to an archive and refreshing stored entries from disk, with the password marker
// entry that every adding operation makes sure of.
//
// The work on one source file (open, read, checksum, deflate) yields a prepared block that owns its
// bytes and needs nothing of the archive being written; appending prepared blocks to the new
// archive is a separate, strictly sequential step. So the preparation of several files may run side
// by side while the archive is still written in registry order.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveError.h"
#include "engine/ArchiveFormat.h"
#include "engine/ArchiveRewrite.h"
#include "engine/DataBlock.h"
#include "engine/EngineTexts.h"
#include "engine/OrderedWorkPool.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/FileNameCase.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/WindowsPath.h"

namespace qvx {
namespace {

// The lookup of a marker name compares 200 characters from the marker on; a longer password could
// not be found again in the archive it was written to.
constexpr std::size_t kMaxPasswordLength = 192;

// The password becomes part of an entry name that must be a valid Windows file name.
bool IsUsablePassword(std::string_view password) {
  if (password.size() > kMaxPasswordLength) return false;
  for (const char c : password) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F ||
        std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// A new entry carrying the Name and Path under which a source path is stored: the name part, and
// the directory part without its drive with SavePaths on, no Path with it off. Its Key is the
// stored name under which the path is looked up.
TRegistryEntry EntryNamedFor(const std::string& source, bool savePaths) {
  TRegistryEntry entry;
  entry.SetName(platform::NamePart(source));
  const std::string_view directory = platform::StripDrivePrefix(platform::DirectoryPart(source));
  if (savePaths) entry.SetPath(directory);
  return entry;
}

// A source file left out: the text that reports it and, for a failure of the system, its cause.
struct SkippedFile {
  std::string text;
  std::string cause;
};

// The report of a file left out because the archive would pass its size limit.
SkippedFile TooLarge(const std::string& path) {
  return {std::string(texts::kArchiveTooLarge) + " (" + path + ")", {}};
}

// A data block ready to be appended: its entry complete but for Offset, and exactly the bytes that
// go into the archive (deflated or verbatim).
struct PreparedBlock {
  TRegistryEntry entry;
  std::vector<std::uint8_t> held;
};

// Makes the block of the whole source, which fits in memory. `entry` brings the fields that the
// block does not set (Name, Path, FileDate).
PreparedBlock PrepareBlock(TZLBArchive& engine, TStream& source, TRegistryEntry entry,
                           const ByteProgress& progress = {}) {
  std::vector<std::uint8_t> held = HoldDataBlock(source, engine.CompressionLevel, entry, progress);
  return {entry, std::move(held)};
}

// How the preparation of a file tells the engine what it is doing.
struct ProgressHooks {
  std::function<void(std::int64_t total)> started;  // the file is open; its size is known
  std::function<void(std::int64_t done)> advanced;  // bytes of the file read so far
};

// A file that a worker left for the writer: too large to hold in memory, it is deflated in pieces
// straight into the new archive when the writer comes to it.
struct LeftToWriter {};

// What became of a source file: a block to append, the entry of a block already appended, or the
// report of why it was skipped; or the file was left to the writer.
using FileOutcome = std::variant<PreparedBlock, TRegistryEntry, SkippedFile, LeftToWriter>;

// Opens a source file and hands it, with its entry, to `store`; or returns the text that reports
// why the file is skipped: it is no regular file, cannot be examined, opened or read, or is too
// large for an archive. FileDate becomes the file's last-write time; it is taken before the
// contents, so a change made while they are read leaves the entry older than the file. Anything
// else, a cancelling progress handler included, passes on.
template <typename Store>
FileOutcome WithSourceFile(const std::string& path, TRegistryEntry entry, Store&& store) {
  const std::string unableToOpen = texts::Format(texts::kUnableToOpenFile, path);
  try {
    // A FIFO or a device would block the open or never end; they are never opened.
    const std::optional<double> fileDate = platform::RegularFileDate(path);
    if (!fileDate) return SkippedFile{unableToOpen, {}};
    entry.SetFileDate(*fileDate);
    platform::File file = platform::File::OpenRead(path, platform::FileLock::Shared);
    TFileStream stream(file);
    return store(stream, entry);
  } catch (const EArchiveCancelled&) {
    throw;
  } catch (const EArchiveError&) {
    return TooLarge(path);
  } catch (const platform::IoError& error) {
    return SkippedFile{unableToOpen, error.what()};
  } catch (const EStreamError&) {
    return SkippedFile{unableToOpen, {}};
  } catch (const EZlibError&) {
    return SkippedFile{unableToOpen, {}};
  }
}

// Appends a prepared block to the new archive and returns its entry with Offset set. Raises
// EArchiveError, with nothing written, when the archive would pass its size limit.
TRegistryEntry AppendBlock(ArchiveRewrite& rewrite, PreparedBlock& block) {
  block.entry.SetOffset(rewrite.Append(block.held));
  return block.entry;
}

// One source file to store: its path and, when it refreshes a stored entry, that entry; a new file
// gets the entry named for its path. Both stay where they are, unchanged, until the writer has
// stored the file.
struct SourceFile {
  const std::string* path;
  const TRegistryEntry* stored;
};

// What a worker's preparation of a source file came to, kept until the writer reaches the file.
struct FilePreparation {
  std::optional<std::int64_t> openedSize;  // set when the file was opened: its size
  FileOutcome outcome;
};

// Memory that blocks being prepared and waiting for the writer may take at once.
constexpr std::int64_t kPreparationBudget = std::int64_t{24} << 20;

// Source files prepared by workers, one per core unless the engine says otherwise, and stored by
// the one writer in their order. Everything the engine reports about a file it reports when the
// writer reaches the file, so the lines and their order are those of storing the files one by one.
class SourcePreparation {
 public:
  SourcePreparation(TZLBArchive& engine, std::vector<SourceFile> sources)
      : engine_(engine),
        sources_(std::move(sources)),
        pool_(sources_.size(),
              engine.PreparingThreads == 0 ? WorkersPerCore() : engine.PreparingThreads,
              kPreparationBudget, [this](std::size_t index, const auto& reserve) {
                return Prepare(sources_[index], reserve);
              }) {}

  // Stores the next source file: appends its block and returns its entry, or returns the report of
  // why it was skipped, with nothing of it in the new archive. `started` and `advanced` hear of the
  // file as if it were read now.
  std::variant<TRegistryEntry, SkippedFile> StoreNext(ArchiveRewrite& rewrite,
                                                      const ProgressHooks& hooks) {
    const SourceFile& source = sources_[next_++];
    FilePreparation prepared = pool_.Take();
    if (std::holds_alternative<LeftToWriter>(prepared.outcome)) {
      prepared.outcome = WithSourceFile(
          *source.path, EntryFor(source), [&](TFileStream& file, TRegistryEntry& entry) {
            hooks.started(file.Size());
            WriteDataBlock(rewrite.output(), file, engine_.CompressionLevel, entry, hooks.advanced,
                           {engine_.PreparingThreads});
            return entry;
          });
    } else if (prepared.openedSize) {
      hooks.started(*prepared.openedSize);
      if (*prepared.openedSize > 0 && std::holds_alternative<PreparedBlock>(prepared.outcome)) {
        hooks.advanced(*prepared.openedSize);
      }
    }
    if (auto* failure = std::get_if<SkippedFile>(&prepared.outcome)) return std::move(*failure);
    if (auto* written = std::get_if<TRegistryEntry>(&prepared.outcome)) return *written;
    try {
      return AppendBlock(rewrite, std::get<PreparedBlock>(prepared.outcome));
    } catch (const EArchiveError&) {
      return TooLarge(*source.path);
    }
  }

  // Passes over the next source file without storing it.
  void SkipNext() {
    ++next_;
    pool_.Take();
  }

 private:
  FilePreparation Prepare(const SourceFile& source,
                          const OrderedWorkPool<FilePreparation>::Reserve& reserve) {
    FilePreparation prepared;
    // The file and its deflated form are both held until the shorter one is chosen.
    const auto started = [&prepared, &reserve](std::int64_t size) {
      prepared.openedSize = size;
      reserve(2 * size);
    };
    prepared.outcome =
        WithSourceFile(*source.path, EntryFor(source),
                       [this, &started](TFileStream& file, TRegistryEntry& entry) -> FileOutcome {
                         const std::int64_t size = file.Size();
                         if (size > kInMemoryDeflateLimit) return LeftToWriter{};
                         started(size);
                         return PrepareBlock(engine_, file, entry);
                       });
    return prepared;
  }

  TRegistryEntry EntryFor(const SourceFile& source) const {
    return source.stored ? *source.stored : EntryNamedFor(*source.path, engine_.SavePaths);
  }

  TZLBArchive& engine_;
  const std::vector<SourceFile> sources_;
  std::size_t next_ = 0;
  OrderedWorkPool<FilePreparation> pool_;
};

// The items of an updating list by the stored name that the file system takes for their file, each
// in list order.
using WaitingItems = std::unordered_map<std::string, std::deque<std::string>>;

// Takes the first waiting item whose stored name is the entry's key; nothing when there is none,
// and for the marker entry, which is never replaced by a file's contents.
std::optional<std::string> TakeItemFor(const TRegistryEntry& entry, WaitingItems& waiting) {
  if (IsPasswordMarkerName(entry.NameView())) return std::nullopt;
  const auto found = waiting.find(platform::FileNameIdentity(entry.Key()));
  if (found == waiting.end()) return std::nullopt;
  std::string item = std::move(found->second.front());
  found->second.pop_front();
  if (found->second.empty()) waiting.erase(found);
  return item;
}

// Removes the items that name directories, expanding each into the paths below it when
// RecursePaths is on (they land at the end of the list, where this same pass meets them), and the
// items whose last component is "." or "..". The items kept are gathered in one pass, not erased
// one by one, which would move the rest of a long list at every directory.
// `directories`, when given, holds every item of the list as it comes that names a directory; the
// items that expanding appends are asked about.
void RemoveDirectoryItems(TZLBArchive& engine, std::vector<std::string>& list,
                          const std::unordered_set<std::string>* directories = nullptr) {
  std::vector<std::string> kept;
  kept.reserve(list.size());
  const std::size_t given = list.size();
  // By index: expanding a directory appends to the list and may move its items.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view name = platform::NamePart(list[i]);
    if (name == "." || name == "..") continue;
    const bool isDirectory = directories != nullptr && i < given
                                 ? directories->contains(list[i])
                                 : platform::DirectoryExists(list[i]);
    if (isDirectory) {
      const std::string directory = std::move(list[i]);
      if (engine.RecursePaths) engine.AddDirectoryFiles(directory, list);
    } else {
      kept.push_back(std::move(list[i]));
    }
  }
  list = std::move(kept);
}

}  // namespace

void TZLBArchive::AddFiles(const std::string& mask) {
  const std::uint32_t excluded = (AddWithoutReadOnlyFiles ? kExcludeReadOnly : 0) |
                                 (AddWithoutHiddenFiles ? kExcludeHidden : 0) |
                                 (AddWithoutSysFiles ? kExcludeSystem : 0);
  const ResolvedFileMask resolved = ResolveFileMask(mask);
  std::unordered_set<std::string> directories;
  WorkList = FindFilePaths(resolved.directory, resolved.pattern, excluded, &directories);
  ScanSubdirectoryPaths(resolved.directory, resolved.pattern, excluded, WorkList, &directories);
  // The archive is still written (a new one then holds the marker entry alone), but a mask that
  // selected nothing is an error the user hears of.
  if (WorkList.empty()) {
    const std::string text = texts::kNoFileMatches + mask;
    LogError(text, "", text);
  }
  AddEntries(WorkList, &directories);
}

void TZLBArchive::AddFileList(const std::string& text) {
  AddFileList(SplitLines(text));
}

void TZLBArchive::AddFileList(std::vector<std::string> paths) {
  WorkList = std::move(paths);
  AddEntries(WorkList);
}

void TZLBArchive::AddEntries(std::vector<std::string>& list,
                             const std::unordered_set<std::string>* directories) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  // Refused before anything is written, so an archive always accepts the password it was written
  // with.
  if (!IsUsablePassword(platform::TrimBlanks(Password))) {
    Abandon(texts::kPasswordRefused, texts::kPasswordRefused);
  }
  ChangeGuard guard(*this);
  RemoveDirectoryItems(*this, list, directories);

  // Every item whose stored name is not in the archive yet is prepared for storing; a second item
  // with the stored name of one stored before it in this list is passed over when it is reached.
  struct Candidate {
    std::string* item;
    std::string key;
  };
  std::vector<Candidate> candidates;
  std::vector<SourceFile> sources;
  bool metExisting = false;
  for (std::string& item : list) {
    const TRegistryEntry named = EntryNamedFor(item, SavePaths);
    if (IndexOfSourceFile(named.Key()) != -1) {
      metExisting = true;
      continue;
    }
    // A file updates an entry only when the file system would take its stored name for the same
    // file; a name differing only in letter case is another file where case matters.
    candidates.push_back({&item, platform::FileNameIdentity(named.Key())});
    sources.push_back({&item, nullptr});
  }
  SourcePreparation preparation(*this, std::move(sources));

  ArchiveRewrite rewrite(ArchiveFileName);
  if (!NewArchive) {
    platform::File current = OpenArchiveForReading();
    rewrite.Append(current, 0, Trailer.RegistryOffset, {}, dataAreaCrc_);
  }

  // Files stays as it is on disk until the new archive is complete; the stored names of the entries
  // added so far catch a second path with the same stored name in this list.
  std::vector<TRegistryEntry> added;
  std::unordered_set<std::string> addedKeys;
  const auto advanced = [this](std::int64_t done) { ReportBytes(done); };
  for (Candidate& candidate : candidates) {
    std::string& item = *candidate.item;
    if (addedKeys.contains(candidate.key)) {
      metExisting = true;
      preparation.SkipNext();
      continue;
    }
    const auto started = [this, &item](std::int64_t total) {
      SetOperation(TOperationKind::Add, texts::Format(texts::kAdding, item), total);
      ReportProgress();
    };
    const auto stored = preparation.StoreNext(rewrite, {started, advanced});
    if (const auto* failure = std::get_if<SkippedFile>(&stored)) {
      ReportSkipped(failure->text, failure->cause);
    } else {
      const TRegistryEntry& entry = std::get<TRegistryEntry>(stored);
      added.push_back(entry);
      addedKeys.insert(std::move(candidate.key));
      if (entry.Size() > 0) {
        const std::int64_t ratio = std::int64_t{entry.PackedSize()} * 100 / entry.Size();
        ReportLine(texts::kPercentLine, -static_cast<int>(ratio));
      }
    }
    item.clear();
  }

  // The marker entry of the password, built in memory as if the archive's directory held a file of
  // the marker name holding one blank, and stored as the last new entry.
  if (IndexOfFile(MarkerName()) == -1) {
    TMemoryStream blank;
    blank.WriteBuffer(" ", 1);
    TRegistryEntry named = EntryNamedFor(
        platform::WithTrailingBackslash(platform::DirectoryPart(ArchiveFileName)) + MarkerName(),
        SavePaths);
    named.SetFileDate(platform::Now());
    PreparedBlock marker = PrepareBlock(*this, blank, named);
    added.push_back(AppendBlock(rewrite, marker));
  }

  std::vector<TRegistryEntry> entries = Files;
  entries.insert(entries.end(), added.begin(), added.end());
  FinishRewrite(rewrite, std::move(entries));
  if (metExisting) UpdateEntries(list);
}

void TZLBArchive::UpdateFiles(const std::string& mask) {
  FileCount();  // raises when no archive is open
  ChangeGuard guard(*this);
  SelectKeysByMask(mask);
  UpdateEntries(WorkList);
}

void TZLBArchive::UpdateEntries(std::vector<std::string>& list) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  ChangeGuard guard(*this);
  std::erase_if(list, [](const std::string& item) { return platform::TrimBlanks(item).empty(); });
  if (list.empty()) return;

  if (RefreshSameOrOlder) {
    // Only a stored copy that is not newer than its file is replaced. An item naming no entry is
    // dropped; one whose file cannot be examined stays, to be reported when it is read.
    std::erase_if(list, [this](const std::string& item) {
      const std::optional<double> fileDate = platform::GetFileDate(item);
      if (!fileDate) return false;
      const int index = IndexOfSourceFile(EntryNamedFor(item, SavePaths).Key());
      return index == -1 || Files[static_cast<std::size_t>(index)].FileDate() > *fileDate;
    });
    if (list.empty()) return;
  }
  RemoveDirectoryItems(*this, list);

  WaitingItems waiting;
  for (const std::string& item : list) {
    waiting[platform::FileNameIdentity(EntryNamedFor(item, SavePaths).Key())].push_back(item);
  }
  // The entries to refresh, each with the item that refreshes it, in registry order.
  std::vector<TRegistryEntry> entries = Files;
  std::vector<std::optional<std::string>> refreshedBy;
  std::vector<SourceFile> sources;
  refreshedBy.reserve(entries.size());
  for (const TRegistryEntry& entry : entries) {
    refreshedBy.push_back(TakeItemFor(entry, waiting));
    if (refreshedBy.back()) sources.push_back({&*refreshedBy.back(), &entry});
  }
  SourcePreparation preparation(*this, std::move(sources));

  ArchiveRewrite rewrite(ArchiveFileName);
  {
    platform::File current = OpenArchiveForReading();
    const auto advanced = [this](std::int64_t done) { ReportBytes(done); };
    for (std::size_t e = 0; e < entries.size(); ++e) {
      TRegistryEntry& entry = entries[e];
      if (const std::optional<std::string>& item = refreshedBy[e]) {
        const auto started = [this, &item](std::int64_t total) {
          SetOperation(TOperationKind::Update, texts::Format(texts::kUpdating, *item), total);
          ReportProgress();
        };
        const auto stored = preparation.StoreNext(rewrite, {started, advanced});
        if (const auto* refreshed = std::get_if<TRegistryEntry>(&stored)) {
          entry = *refreshed;
          continue;
        }
        // Reported, and the entry keeps its old block.
        const SkippedFile& failure = std::get<SkippedFile>(stored);
        ReportSkipped(failure.text, failure.cause);
      }
      rewrite.CopyBlock(current, entry);
    }
  }

  FinishRewrite(rewrite, std::move(entries));
}

}  // namespace qvx
