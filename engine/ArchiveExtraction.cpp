// Extraction: from archives found by a mask, through the entries of one archive and the placing of
// one entry on disk, down to the copying or inflating of one data block.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/DataBlock.h"
#include "engine/EntryPlacement.h"
#include "engine/OrderedWorkPool.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/File.h"
#include "platform/FileNameCase.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/TempFile.h"
#include "platform/WindowsPath.h"

namespace qvx {
namespace {

// Stored texts longer than this are cut, as the registry's name fields are.
constexpr std::size_t kMaxStoredPathLength = 255;

bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A name must be one plain file name of this system: nothing that climbs, names a directory or a
// device, or hides a separator or a NUL that would cut the native path short.
bool IsSafeName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string_view::npos && !HoldsControlCharacter(name) &&
         platform::CanNameFile(name);
}

// A stored directory must stay below whatever directory it is appended to.
bool IsSafeStoredPath(std::string_view path) {
  if (platform::HasDrivePrefix(path) || path.find('/') != std::string_view::npos ||
      HoldsControlCharacter(path)) {
    return false;
  }
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find('\\', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(at, end - at);
    if (component == ".." || (!component.empty() && !platform::CanNameFile(component)))
      return false;
    at = end + 1;
  }
  return true;
}

// The text with control characters shown as '?', so a hostile key cannot steer a terminal.
std::string Printable(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
  return text;
}

// ExtractBehindFoolder in its working form: lower case, blanks trimmed, a backslash at each end
// (empty stays empty).
std::string NormalisedFolder(std::string_view folder) {
  std::string result = platform::FoldAsciiCase(platform::TrimBlanks(folder));
  if (result.empty()) return result;
  if (!result.ends_with('\\')) result += '\\';
  if (!result.starts_with('\\')) result.insert(result.begin(), '\\');
  return result;
}

// A stream over one descriptor of a file that several threads read at once, each through a stream
// of its own: every read goes to the stream's own position, the descriptor held meanwhile.
class SharedFileReader final : public TStream {
 public:
  SharedFileReader(platform::File& file, std::mutex& mutex) : file_(file), mutex_(mutex) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::lock_guard lock(mutex_);
    file_.Seek(position_, SeekOrigin::Begin);
    const auto got = static_cast<std::int64_t>(
        file_.Read(buffer, static_cast<std::size_t>(std::max<std::int64_t>(count, 0))));
    position_ += got;
    return got;
  }
  std::int64_t Write(const void*, std::int64_t) override {
    throw EStreamError("Stream write error");
  }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    if (origin == SeekOrigin::End) {
      const std::lock_guard lock(mutex_);
      offset += file_.Size();
    } else if (origin == SeekOrigin::Current) {
      offset += position_;
    }
    position_ = offset;
    return position_;
  }
  std::int64_t Size() override {
    const std::lock_guard lock(mutex_);
    return file_.Size();
  }

 private:
  platform::File& file_;
  std::mutex& mutex_;
  std::int64_t position_ = 0;
};

// The directory above a directory (Windows form, no trailing backslash); nothing above a root.
std::optional<std::string> ParentOf(const std::string& directory) {
  const std::string_view parent = platform::DirectoryPart(directory);
  if (parent.size() <= 1 || parent.size() >= directory.size()) return std::nullopt;
  return std::string(parent.substr(0, parent.size() - 1));
}

// Writes the files of the entries to extract, in their order, on workers ahead of the one that puts
// them in place: each entry's contents are read through one descriptor of the archive of their own,
// in bounded memory, and written to a file beside the entry's final name. An entry too large to
// hold, passed over or refused, or whose block cannot be read or is not intact, or whose file
// cannot be written, comes out as nothing: the one that puts the files in place then does all of
// that entry itself, and so reports what is wrong with it exactly when and as it would have without
// working ahead.
class FilesAhead {
 public:
  // With `putInPlace` a worker also puts a file in place where nothing is yet, unless another
  // entry goes to the same name, or the contents fail the CRC check that `checkCrc` asks for; the
  // entry's turn then only reports it. Without, every file is put in place at its entry's turn.
  FilesAhead(std::string archiveName, const std::vector<TRegistryEntry>& files,
             const std::vector<int>& indexes, const PlacementRules& rules, bool putInPlace,
             bool checkCrc, unsigned threads)
      : archiveName_(std::move(archiveName)),
        files_(files),
        indexes_(indexes),
        rules_(rules),
        checkCrc_(checkCrc),
        shared_(putInPlace ? std::optional(SharedNames()) : std::nullopt),
        pool_(indexes.size(), threads, kReadAheadBudget,
              [this](std::size_t at, const auto& reserve) { return Write(at, reserve); }) {}

  std::optional<PreparedFile> Take() { return pool_.Take(); }

  // Once the workers are stopped, what they did for the entries not reached is undone: the files
  // they put in place are deleted (nothing was at their names before) and the directories they
  // made that a run without them would not have made by now are removed when empty. `reached`
  // counts the entries taken so far; the last of them is where the extraction ended.
  void UndoWhatWasNotReached(std::size_t reached) {
    pool_.Stop();
    for (const auto& [at, fileName] : placedAhead_) {
      if (at >= reached) platform::DeleteFile(fileName);
    }
    // What the entries reached made or would have made: their directories and every one above.
    std::unordered_set<std::string> needed;
    for (std::size_t at = 0; at < reached && at < indexes_.size(); ++at) {
      const EntryPlacement place =
          PlaceEntry(rules_, files_[static_cast<std::size_t>(indexes_[at])]);
      if (place.kind != EntryPlacement::Kind::Placed) continue;
      std::optional<std::string> directory = place.directory;
      while (directory && needed.insert(*directory).second) directory = ParentOf(*directory);
    }
    // The deepest first, so a directory is empty once those below it are gone.
    std::sort(made_.begin(), made_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& directory : made_) {
      if (!needed.contains(directory)) platform::RemoveEmptyDirectory(directory);
    }
  }

 private:
  // Memory that contents read ahead may take at once.
  static constexpr std::int64_t kReadAheadBudget = std::int64_t{16} << 20;

  std::optional<PreparedFile> Write(
      std::size_t at, const OrderedWorkPool<std::optional<PreparedFile>>::Reserve& reserve) {
    const TRegistryEntry& entry = files_[static_cast<std::size_t>(indexes_[at])];
    if (entry.Size() < 0 || entry.Size() > kInMemoryDeflateLimit) return std::nullopt;
    // The contents and the deflated block, which is read only when it is not much larger.
    const std::int64_t size = entry.Size();
    reserve(size + std::clamp<std::int64_t>(entry.PackedSize(), 0, 2 * size + 64));
    try {
      const EntryPlacement place = PlaceEntry(rules_, entry);
      if (place.kind != EntryPlacement::Kind::Placed) return std::nullopt;
      platform::File* archive = Archive();
      if (archive == nullptr) return std::nullopt;
      SharedFileReader reader(*archive, archiveMutex_);
      const std::optional<HeldContents> held = HoldBlockContents(reader, entry);
      if (!held) return std::nullopt;
      MakeDirectory(place.directory);
      PreparedFile prepared{std::make_unique<platform::AtomicFileWriter>(place.fileName),
                            held->crc};
      platform::File& file = prepared.writer->file();
      file.Write(held->bytes.data(), held->bytes.size());
      // Closed now, so the files waiting for their turn hold no descriptors.
      file.Close();
      if (MayPutInPlace(place.fileName, entry, held->crc) && prepared.writer->CommitIfAbsent()) {
        prepared.inPlace = true;
        const std::lock_guard lock(aheadMutex_);
        placedAhead_.emplace_back(at, place.fileName);
      }
      return prepared;
    } catch (...) {
      return std::nullopt;
    }
  }

  // The names that more than one entry goes to: whichever of those is put in place first, the last
  // one must stay, so they are all put in place at their turn.
  std::unordered_set<std::string> SharedNames() const {
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> shared;
    for (const int index : indexes_) {
      const EntryPlacement place = PlaceEntry(rules_, files_[static_cast<std::size_t>(index)]);
      if (place.kind != EntryPlacement::Kind::Placed) continue;
      std::string identity = platform::FileNameIdentity(place.fileName);
      if (!seen.insert(identity).second) shared.insert(std::move(identity));
    }
    return shared;
  }

  bool MayPutInPlace(const std::string& fileName, const TRegistryEntry& entry,
                     std::uint32_t crc) const {
    return shared_ && !shared_->contains(platform::FileNameIdentity(fileName)) &&
           (!checkCrc_ || crc == entry.Crc());
  }

  // Makes the directory with its missing parents, ahead of the entry's turn, and notes the ones
  // that were missing. Each directory is looked at once by all the workers together.
  void MakeDirectory(const std::string& directory) {
    const std::lock_guard lock(aheadMutex_);
    if (!directoriesThere_.insert(directory).second) return;
    std::vector<std::string> missing;
    for (std::optional<std::string> at = directory; at && !platform::DirectoryExists(*at);
         at = ParentOf(*at)) {
      missing.push_back(*at);
    }
    if (missing.empty()) return;
    made_.insert(made_.end(), missing.begin(), missing.end());
    try {
      platform::ForceDirectories(directory);
    } catch (...) {
      directoriesThere_.erase(directory);
      throw;
    }
  }

  // The descriptor, opened when first needed; none when that failed (it is not tried again).
  platform::File* Archive() {
    const std::lock_guard lock(archiveMutex_);
    if (!opened_) {
      opened_ = true;
      archive_.emplace(platform::File::OpenRead(archiveName_, platform::FileLock::Shared));
    }
    return archive_ ? &*archive_ : nullptr;
  }

  const std::string archiveName_;
  const std::vector<TRegistryEntry>& files_;
  const std::vector<int>& indexes_;
  const PlacementRules& rules_;
  const bool checkCrc_;
  // Names that several entries go to; nothing when no file is put in place ahead.
  const std::optional<std::unordered_set<std::string>> shared_;
  std::mutex aheadMutex_;                             // for the three below
  std::unordered_set<std::string> directoriesThere_;  // made or found by the workers
  std::vector<std::string> made_;  // directories made ahead of their entries' turn
  // Files put in place ahead of their entries' turn, by the entry's place in the list.
  std::vector<std::pair<std::size_t, std::string>> placedAhead_;
  std::mutex archiveMutex_;
  bool opened_ = false;
  std::optional<platform::File> archive_;
  OrderedWorkPool<std::optional<PreparedFile>> pool_;  // last: its workers use the members above
};

// The directory that the text of an entry's destination directory stands for: one trailing
// backslash dropped, and relative to the current directory unless it holds a drive or begins with
// a backslash; a blank destination always lies in the current directory.
std::string ResolvedDirectory(const PlacementRules& rules, std::string target) {
  if (target.ends_with('\\')) target.pop_back();
  const auto current = [&rules] {
    return rules.currentDirectory ? *rules.currentDirectory : platform::CurrentDirectory();
  };
  if (target.empty()) return current();
  if (rules.blankDestination || (!platform::HasDrivePrefix(target) && !target.starts_with('\\'))) {
    return platform::CollapseBackslashes(current() + "\\" + target);
  }
  return target;
}

}  // namespace

EntryPlacement PlaceEntry(const PlacementRules& rules, const TRegistryEntry& entry) {
  using Kind = EntryPlacement::Kind;
  const std::string name = entry.Name();
  const std::string storedPath = entry.Path();
  // Names and paths come from the archive: nothing in them may lead outside the destination.
  if (!IsSafeName(name) || (rules.withPath && !IsSafeStoredPath(storedPath))) {
    return {Kind::Refused, {}, {}};
  }

  // A blank destination is the current directory, also for a stored directory that begins with
  // a backslash: the entry then lands below the current directory, never at the root.
  std::string target = rules.blankDestination ? std::string() : rules.destination;
  if (rules.withPath) {
    std::string below = storedPath;
    if (!rules.behindFolder.empty()) {
      const std::string lowered = platform::WithTrailingBackslash(platform::FoldAsciiCase(below));
      const std::size_t at = lowered.find(rules.behindFolder);
      if (at == std::string::npos) return {Kind::PassedOver, {}, {}};
      // The rest begins with the backslash that closes the folder.
      below = lowered.substr(at + rules.behindFolder.size() - 1, kMaxStoredPathLength);
    }
    // A stored directory without a leading backslash goes below the destination, not beside it.
    if (!below.empty() && !below.starts_with('\\'))
      target = platform::WithTrailingBackslash(target);
    target += below;
  }
  target = platform::CollapseBackslashes(target);

  // The limit counts every backslash of the directory, those of the destination included.
  if (rules.subDirLowLevel >= 0 &&
      std::count(target.begin(), target.end(), '\\') > rules.subDirLowLevel) {
    return {Kind::PassedOver, {}, {}};
  }

  target = ResolvedDirectory(rules, std::move(target));
  std::string fileName = platform::WithTrailingBackslash(target) + name;
  return {Kind::Placed, std::move(target), std::move(fileName)};
}

void TZLBArchive::ExtractFiles(const std::string& archiveMask, const std::string& destination,
                               const std::string& fileMask) {
  const ResolvedFileMask resolved = ResolveFileMask(archiveMask);
  // Held apart from the shared work list: an event handler may run an operation that refills it.
  const std::vector<std::string> found = FindFilePaths(resolved.directory, resolved.pattern, 0);

  bool anyArchive = false;
  for (const std::string& name : found) {
    // The search also returns "." and ".." and subdirectories; they are not archives.
    if (name.empty() || platform::DirectoryExists(name)) continue;
    anyArchive = true;
    if (!OpenArchive(name)) continue;
    if (!CheckPassword()) {
      const std::string line = texts::kLineInvalidPassword + name;
      LogError(line, line, texts::kLogInvalidPassword + name);
      messages_.Show();
      continue;
    }
    ExtractEntries(destination, fileMask);
  }
  if (!anyArchive) {
    // Nothing happened: that is a failure, not a quiet success.
    const std::string line = texts::kLogArchiveNotFound + archiveMask;
    messages_.Append(line);
    Abandon(texts::kArchiveFileNotFound, line);
  }
}

void TZLBArchive::ExtractEntries(const std::string& destination, const std::string& fileMask) {
  FileCount();  // raises when no archive is open
  // One descriptor of the archive serves the entries. It is let go before an event handler runs,
  // which may rewrite the archive (a file held open cannot be replaced on Windows), and when the
  // archive is closed, so a later entry is read from the file that is open then.
  const HeldArchive hold(*this);
  // Each selected entry from its own block: of two entries under one key both are written, in
  // registry order, so the later one is the file that stays.
  const std::vector<int> selected =
      SelectEntries(std::string(platform::TrimBlanks(fileMask)), true, WithoutFiles);
  if (selected.empty()) return;
  // An event handler may change the archive, the properties or the current directory between two
  // entries: each entry is then placed and read as things are when its turn comes.
  if (OnReplaceFile || OnFileExtracted) {
    for (const int index : selected) ExtractEntryTo(PlacementFor(destination), index);
    return;
  }
  // Nothing else changes them meanwhile: the files are written ahead by the workers and put in
  // place here, one after the other in registry order.
  const PlacementRules rules = PlacementFor(destination);
  FilesAhead ahead(ArchiveFileName, Files, selected, rules, !RefreshSameOrOlder, CheckCRC,
                   PreparingThreads == 0 ? WorkersPerCore() : PreparingThreads);
  std::size_t reached = 0;
  try {
    for (const int index : selected) {
      ++reached;
      ExtractEntryTo(rules, index, ahead.Take());
    }
  } catch (...) {
    // An abandoned extraction leaves the tree a run without workers would have left.
    ahead.UndoWhatWasNotReached(reached);
    throw;
  }
}

TZLBArchive::HeldArchive::HeldArchive(TZLBArchive& engine)
    : engine_(engine), wasHeld_(std::exchange(engine.holdArchiveForReading_, true)) {}

TZLBArchive::HeldArchive::~HeldArchive() {
  engine_.holdArchiveForReading_ = wasHeld_;
  if (!wasHeld_) engine_.heldArchive_.reset();
}

void TZLBArchive::ExtractFile(const std::string& destination, const std::string& key) {
  if (ArchiveFileName.empty()) {
    LogError(texts::kNoArchiveOpen, texts::kLineNoArchiveOpen, texts::kLogNoArchiveOpen);
    return;
  }
  // The marker entry is never extracted: a key holding the marker finds nothing here.
  const int index = ContainsPasswordMarker(key) ? -1 : FindKey(key, true);
  if (index == -1) {
    const std::string line = texts::kLogFileNotFound + key;
    LogError(texts::kFileNotFoundInArchive, line, line);
    return;
  }
  ExtractEntryTo(PlacementFor(destination), index);
}

PlacementRules TZLBArchive::PlacementFor(const std::string& destination) {
  PlacementRules rules;
  rules.destination = destination;
  rules.blankDestination = platform::TrimBlanks(destination).empty();
  rules.withPath = ExtractWithPath;
  if (ExtractWithPath) {
    ExtractBehindFoolder = NormalisedFolder(ExtractBehindFoolder);
    rules.behindFolder = ExtractBehindFoolder;
  }
  rules.subDirLowLevel = SubDirLowLevel;
  try {
    rules.currentDirectory = platform::CurrentDirectory();
  } catch (const platform::IoError&) {
    // Only an entry placed relative to it needs it; that one reports the failure.
  }
  return rules;
}

void TZLBArchive::ExtractEntryTo(const PlacementRules& rules, int index,
                                 std::optional<PreparedFile> prepared) {
  const TRegistryEntry entry = GetEntry(index);
  const std::string key = entry.Key();
  const EntryPlacement place = PlaceEntry(rules, entry);
  if (place.kind == EntryPlacement::Kind::Refused) {
    const std::string line = texts::kUnsafeEntryRefused + Printable(key);
    LogError(line, line, line);
    return;
  }
  if (place.kind == EntryPlacement::Kind::PassedOver) return;

  // A prepared file stands in its directory already.
  if (!prepared) {
    try {
      platform::ForceDirectories(place.directory);
    } catch (const platform::IoError& error) {
      const std::string line = texts::kLogErrorPathCreation + key;
      LogError(texts::kUnableToCreateDestinationPath, line, line);
      LogCause(error.what());
      return;
    }
  }

  const std::string& fileName = place.fileName;
  // Whether a file is there matters only to the refreshing rule and to the replace handler.
  const bool exists = (RefreshSameOrOlder || OnReplaceFile) && platform::FileExists(fileName);
  if (RefreshSameOrOlder && exists) {
    // Both times are cut to the even second, so a file stored from this very copy counts as equal.
    const std::optional<double> onDisk = platform::GetFileDate(fileName);
    if (onDisk && *onDisk > entry.FileDate()) return;
  }

  bool replace = true;
  if (exists && OnReplaceFile) {
    replace = false;
    heldArchive_.reset();
    OnReplaceFile(fileName, replace);
  }

  SetOperation(TOperationKind::Extract, texts::Format(texts::kExtracting, fileName), entry.Size());
  if (replace) {
    // The file is written beside its final name and put in place only once it is complete, so a
    // failure leaves whatever was there before (a symbolic link is replaced, not written through).
    // An extracted file can always be extracted again: no flush to the disk per file.
    if (prepared && prepared->inPlace) {
      // Put in place ahead of its turn: taken back when its turn does not complete.
      try {
        AcceptContents(index, entry, prepared->crc);
      } catch (...) {
        platform::DeleteFile(fileName);
        throw;
      }
    } else if (prepared) {
      AcceptContents(index, entry, prepared->crc);
      prepared->writer->Commit(platform::AtomicFileWriter::Durability::Unflushed);
    } else {
      platform::AtomicFileWriter writer(fileName);
      TFileStream output(writer.file());
      ExtractEntry(index, output);
      writer.Commit(platform::AtomicFileWriter::Durability::Unflushed);
    }
    if (OnFileExtracted) {
      heldArchive_.reset();
      OnFileExtracted(fileName);
    }
  }
  // The line for the entry follows the file, also when the file was kept.
  ReportProgress();
}

bool TZLBArchive::ExtractEntry(int index, TStream& destination) {
  const TRegistryEntry entry = GetEntry(index);
  const std::string number = std::to_string(index);

  const std::shared_ptr<platform::File> archiveFile = ArchiveForReading();
  if (entry.Size() < 0) Abandon(texts::Format(texts::kFileIsCorrupt, number), "");

  // Progress runs over this entry's bytes.
  OperationTotal = entry.Size();
  OperationDone = 0;
  // A progress handler that abandons the operation is not a damaged entry.
  bool handlerRaised = false;
  const auto progress = [this, &handlerRaised](std::int64_t done) {
    try {
      ReportBytes(done);
    } catch (...) {
      handlerRaised = true;
      throw;
    }
  };
  std::uint32_t crc = 0;
  try {
    TFileStream archive(*archiveFile);
    crc = ReadDataBlock(archive, entry, destination, progress, PreparingThreads);
  } catch (const platform::IoError& error) {
    if (handlerRaised) throw;
    Abandon(texts::Format(texts::kFileIsCorrupt, number), "", error);
  } catch (...) {
    if (handlerRaised) throw;
    Abandon(texts::Format(texts::kFileIsCorrupt, number), "");
  }
  CheckExtractedCrc(index, entry, crc);
  return true;
}

void TZLBArchive::AcceptContents(int index, const TRegistryEntry& entry, std::uint32_t crc) {
  OperationTotal = entry.Size();
  OperationDone = 0;
  ReportBytes(entry.Size());
  CheckExtractedCrc(index, entry, crc);
}

void TZLBArchive::CheckExtractedCrc(int index, const TRegistryEntry& entry, std::uint32_t crc) {
  if (CheckCRC && crc != entry.Crc()) {
    Abandon(texts::Format(texts::kFileFailedCrcCheck, std::to_string(index)), "");
  }
}

}  // namespace qvx
