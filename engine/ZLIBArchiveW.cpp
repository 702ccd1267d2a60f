/*
 * Implements how the engine opens, closes, looks up entries and reports errors. Every error goes
 * through LogError, which fires OnErrorLogged and then writes the window line and the error-log
 * line; Abandon does the same and then raises EArchiveError. OpenArchive reads the trailer and
 * registry into Files and rebuilds only the marker list, while FindKey builds the key tables on
 * the first lookup that needs them. ChangeGuard takes the directory lock on its outermost entry
 * and calls RefreshFromDisk, which reopens the archive when the file's size or trailer no longer
 * match what was last read. FinishRewrite then installs a committed rewrite as the open archive
 * without reading it back.
 */
#include "engine/ZLIBArchiveW.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "compress/Stream.h"
#include "engine/PasswordMarker.h"
#include "platform/DirectorySearch.h"
#include "platform/File.h"
#include "platform/FileNameCase.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/TempFile.h"
#include "platform/WindowsPath.h"

namespace qvx {

namespace {

// A marker lookup compares at most this much of the text from the marker on.
constexpr std::size_t kMarkerLookupLength = 200;

}  // namespace

TZLBArchive::TZLBArchive(MessagesWindow& messages) : messages_(messages) {}

// destroying_ is set before closing, and the close runs only while a name is set.
TZLBArchive::~TZLBArchive() {
  destroying_ = true;
  if (!ArchiveFileName.empty()) CloseArchive();
}

void TZLBArchive::LogError(const std::string& eventText, const std::string& windowLine,
                           const std::string& logLine) {
  // The event fires even when both lines are empty, which is how LogCause reaches OnErrorLogged
  // alone.
  if (OnErrorLogged) OnErrorLogged(eventText);
  if (!windowLine.empty()) messages_.Append(windowLine);
  if (CreateErrorLog && !logLine.empty()) WriteErrorLog(logLine);
}

void TZLBArchive::Abandon(const std::string& eventText, const std::string& logLine) {
  LogError(eventText, "", logLine);
  throw EArchiveError(eventText);
}

// The cause is reported after the main text, so a handler sees what failed before why.
void TZLBArchive::Abandon(const std::string& eventText, const std::string& logLine,
                          const std::exception& cause) {
  LogError(eventText, "", logLine);
  LogCause(cause.what());
  throw EArchiveError(eventText);
}

void TZLBArchive::LogCause(const std::string& cause) {
  LogError(cause, "", "");
}

// The text goes to the event and the window but never to the error log; a non-empty cause follows
// as a second event.
void TZLBArchive::ReportSkipped(const std::string& text, const std::string& cause) {
  LogError(text, text, "");
  if (!cause.empty()) LogCause(cause);
}

// The done count is reset so the next ReportBytes starts the step from zero.
void TZLBArchive::SetOperation(TOperationKind kind, std::string text, std::int64_t total) {
  OperationKind = kind;
  OperationText = std::move(text);
  OperationTotal = total;
  OperationDone = 0;
}

void TZLBArchive::ReportBytes(std::int64_t done) {
  OperationDone = done;
  if (!OnProgress) return;
  // Often enough for a progress bar, rarely enough to cost nothing.
  constexpr auto kInterval = std::chrono::milliseconds(200);
  const auto now = std::chrono::steady_clock::now();
  const bool complete = done >= OperationTotal;
  // Calls closer together than 200 ms are dropped unless done has reached the total, so the
  // completing report is never throttled.
  if (!complete && now - lastProgressReport_ < kInterval) return;
  lastProgressReport_ = now;
  // With a total of 400 and done at 150 this gives 37 by integer division; a total of 0 reports
  // 100, and a done count past the total is clamped to 100.
  const std::int64_t percent = OperationTotal > 0 ? done * 100 / OperationTotal : 100;
  OnProgress(OperationText, static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)));
}

TZLBArchive::ChangeGuard::ChangeGuard(TZLBArchive& engine) : engine_(engine) {
  // Only the outermost guard locks and refreshes; nested guards just count. If the refresh throws,
  // the lock is dropped and the depth stays unchanged, because the destructor of a guard whose
  // constructor threw never runs.
  if (engine_.changeDepth_ == 0) {
    const std::string directory(platform::DirectoryPart(engine_.ArchiveFileName));
    engine_.changeLock_ = std::make_unique<platform::DirectoryLock>(directory);
    try {
      engine_.RefreshFromDisk();
    } catch (...) {
      engine_.changeLock_.reset();
      throw;
    }
  }
  ++engine_.changeDepth_;
}

TZLBArchive::ChangeGuard::~ChangeGuard() {
  // The directory lock is released only when the last nested guard ends.
  if (--engine_.changeDepth_ == 0) engine_.changeLock_.reset();
}

void TZLBArchive::RefreshFromDisk() {
  const std::string name = ArchiveFileName;
  // There is nothing to refresh when no name is set or the file is gone.
  if (name.empty() || !platform::FileExists(name)) return;
  if (NewArchive) {
    // Another writer created the archive meanwhile: add to what it wrote.
    OpenArchive(name);
    return;
  }
  // An equal size is not enough, because a rewrite can keep the size. The trailer bytes at the end
  // of the file are therefore compared with the trailer last read. An empty file skips that read.
  bool same = platform::GetFileSize(name) == openedSize_;
  if (same && openedSize_ > 0) {
    std::array<std::uint8_t, kTrailerSize> onDisk{};
    platform::File file = platform::File::OpenRead(name);
    // The trailer is taken to be the last kTrailerSize bytes of the file as it was opened.
    file.Seek(openedSize_ - static_cast<std::int64_t>(kTrailerSize), platform::SeekOrigin::Begin);
    same = file.Read(onDisk.data(), kTrailerSize) == kTrailerSize && onDisk == Trailer.Encode();
  }
  if (!same) OpenArchive(name);
}

void TZLBArchive::FinishRewrite(ArchiveRewrite& rewrite, std::vector<TRegistryEntry> entries) {
  const std::string name = ArchiveFileName;
  ArchiveRewrite::Written written;
  try {
    SetOperation(TOperationKind::WriteRegistry, texts::kWritingRegistry, 0);
    written = rewrite.Commit(entries, CompressionLevel);
  } catch (...) {
    // The rename may have happened before a later step failed: read back what is on disk.
    CloseArchive();
    OpenArchive(name);
    throw;
  }
  // CloseArchive clears the name, so it is restored from the copy taken first. The trailer, size
  // and data-area CRC that the commit reports then stand in for reading the new file.
  CloseArchive();
  ArchiveFileName = name;
  Trailer = written.trailer;
  openedSize_ = written.size;
  dataAreaCrc_ = written.dataAreaCrc;
  Files = std::move(entries);
  // Files must be moved in before RebuildIndex, so the marker list and the lazily built key tables
  // describe the new registry.
  RebuildIndex();
  if (OnArchiveOpened) OnArchiveOpened(*this);
}

platform::File TZLBArchive::OpenArchiveForReading() {
  try {
    return platform::File::OpenRead(ArchiveFileName, platform::FileLock::Shared);
  } catch (const platform::IoError& error) {
    // Abandon is [[noreturn]], so this path needs no return value.
    Abandon(texts::Format(texts::kUnableToOpenFile, ArchiveFileName), "", error);
  }
}

std::shared_ptr<platform::File> TZLBArchive::ArchiveForReading() {
  // A held descriptor is reused. Otherwise each call opens a new one, which is kept only while
  // holding is on. CloseArchive drops the held one.
  if (holdArchiveForReading_ && heldArchive_) return heldArchive_;
  auto file = std::make_shared<platform::File>(OpenArchiveForReading());
  if (holdArchiveForReading_) heldArchive_ = file;
  return file;
}

void TZLBArchive::CloseArchive() {
  heldArchive_.reset();
  Files.clear();
  exactKeys_.Clear();
  anyCaseKeys_.Clear();
  markerEntries_.clear();
  indexStale_ = false;
  NewArchive = false;
  Trailer = TArchiveTrailer{};
  dataAreaCrc_.reset();
  // Once the name is cleared, FileCount, IndexOfFile and IndexOfSourceFile raise until another
  // archive is opened or created.
  ArchiveFileName.clear();
  OperationKind = TOperationKind::Idle;
}

bool TZLBArchive::OpenArchive(const std::string& fileName) {
  // Closing first means a failed open never leaves the previous archive's entries behind.
  CloseArchive();
  ArchiveFileName = fileName;
  // An empty name fails without reporting anything.
  if (fileName.empty()) return false;

  if (!platform::FileExists(fileName)) {
    LogError(texts::kArchiveFileNotFound, texts::kLineArchiveNotFound + fileName,
             texts::kLogArchiveNotFound + fileName);
    return false;
  }

  // Readers deny other writers: a rewrite in progress elsewhere makes the open fail.
  std::optional<platform::File> file;
  try {
    file.emplace(platform::File::OpenRead(fileName, platform::FileLock::Shared));
  } catch (const platform::IoError& error) {
    LogError(texts::Format(texts::kUnableToOpenFile, fileName),
             texts::kLineUnableToOpenArchive + fileName, texts::kLogUnableToOpenArchive + fileName);
    LogCause(error.what());
    return false;
  }

  TFileStream archive(*file);
  bool result = true;
  try {
    ArchiveContents contents = ReadArchive(archive);
    const TrailerCheck& check = contents.check;
    // A missing trailer means the file is not a readable archive; unlike the other failures, this
    // one clears the name.
    if (!check.trailer) {
      ArchiveFileName.clear();
      Trailer = TArchiveTrailer{};
      LogError(texts::kArchiveCorrupted, texts::kLineInvalidArchive + fileName,
               texts::kLogInvalidArchive + fileName);
      return false;
    }
    Trailer = *check.trailer;
    // This size and the trailer are what RefreshFromDisk later compares against the file.
    openedSize_ = archive.Size();
    dataAreaCrc_ = check.dataAreaCrc;

    OperationKind = TOperationKind::RegistryRead;
    RegistryReadResult& registry = contents.registry;
    Files = std::move(registry.entries);
    RebuildIndex();
    // OperationKind stays RegistryRead in this case, since only a full success resets it to Idle
    // below.
    if (registry.incomplete) {
      // Only the entries whose bytes were read in full are kept.
      LogError(texts::kUnableToReadFileList, "", texts::kLogRegistryReadError);
      result = false;
    }
    // OnArchiveOpened fires even for a registry that was read only in part.
    if (OnArchiveOpened) OnArchiveOpened(*this);
  } catch (const std::exception& error) {
    CloseArchive();
    const std::string line = texts::kLineRegistryReadErrorFile + fileName;
    LogError(texts::kUnableToReadFileList, line, line);
    if (dynamic_cast<const platform::IoError*>(&error) != nullptr) LogCause(error.what());
    return false;
  }

  if (result) OperationKind = TOperationKind::Idle;
  return result;
}

bool TZLBArchive::CreateArchive(const std::string& fileName) {
  std::string name = fileName;
  // The extension is added before the existence check, so a name given without one is looked up
  // under its extended form.
  if (platform::ExtensionPart(name).empty()) name += texts::kDefaultArchiveExtension;
  CloseArchive();
  ArchiveFileName = name;
  if (platform::FileExists(name)) return OpenArchive(name);
  // NewArchive marks an archive that has no file yet; if another writer creates the file first,
  // RefreshFromDisk opens it.
  NewArchive = true;
  if (OnArchiveOpened) OnArchiveOpened(*this);
  return true;
}

int TZLBArchive::FileCount() {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, texts::kLogNoArchiveOpen);
  return static_cast<int>(Files.size());
}

TRegistryEntry TZLBArchive::GetEntry(int index) {
  if (index < 0 || index >= static_cast<int>(Files.size())) {
    Abandon(texts::kIndexOutOfBounds, texts::kLogIndexBounds);
  }
  return Files[static_cast<std::size_t>(index)];
}

void TZLBArchive::SetEntry(int index, const TRegistryEntry& entry) {
  if (index < 0 || index >= static_cast<int>(Files.size())) {
    Abandon(texts::kIndexOutOfBounds, texts::kLogIndexBounds);
  }
  TRegistryEntry& slot = Files[static_cast<std::size_t>(index)];
  // Only a change of key marks the index stale; FindKey rebuilds it on the next lookup.
  if (slot.Key() != entry.Key()) indexStale_ = true;
  slot = entry;
}

std::string TZLBArchive::LookupKey(const std::string& path) const {
  std::string_view directory = platform::DirectoryPart(path);
  // With SavePaths off the drive prefix stays, unlike PathKey, which always strips it.
  if (SavePaths) directory = platform::StripDrivePrefix(directory);
  return std::string(directory) + std::string(platform::NamePart(path));
}

int TZLBArchive::FindKey(const std::string& key, bool anyCase) {
  if (indexStale_) RebuildIndex();
  // A key holding the marker anywhere is cut from the marker on, to at most kMarkerLookupLength
  // characters. It is compared, ignoring the case of A-Z, with the names of marker entries only,
  // and never falls through to the ordinary tables, so -1 here is final.
  const auto marker = key.find(kPasswordMarker);
  if (marker != std::string::npos) {
    const std::string_view wanted = std::string_view(key).substr(marker, kMarkerLookupLength);
    for (const int index : markerEntries_) {
      if (platform::EqualsIgnoringAsciiCase(Files[static_cast<std::size_t>(index)].NameView(),
                                            wanted)) {
        return index;
      }
    }
    return -1;
  }
  // The ordinary tables leave marker entries out, so an ordinary key can never reach one.
  const auto ordinary = [](const TRegistryEntry& entry) {
    return !IsPasswordMarkerName(entry.NameView());
  };
  if (!exactKeys_.built()) exactKeys_.Build(Files, ordinary);
  if (const int exact = exactKeys_.Find(Files, key); exact != -1) return exact;
  // Without anyCase, a miss on the exact table is final and the case-blind table is never built.
  if (!anyCase) return -1;
  if (!anyCaseKeys_.built()) anyCaseKeys_.Build(Files, ordinary);
  return anyCaseKeys_.Find(Files, key);
}

int TZLBArchive::IndexOfFile(const std::string& path) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  return FindKey(LookupKey(path), true);
}

int TZLBArchive::IndexOfSourceFile(const std::string& path) {
  if (ArchiveFileName.empty()) Abandon(texts::kNoArchiveOpen, "");
  // Whether case counts follows the platform's file-name rule rather than always ignoring it.
  return FindKey(LookupKey(path), platform::kFileNamesIgnoreCase);
}

void TZLBArchive::RebuildIndex() {
  // Only the marker list is rebuilt now; the key tables are cleared and left for FindKey to build
  // on demand.
  exactKeys_.Clear();
  anyCaseKeys_.Clear();
  markerEntries_.clear();
  for (int i = 0; i < static_cast<int>(Files.size()); ++i) {
    if (IsPasswordMarkerName(Files[static_cast<std::size_t>(i)].NameView())) {
      markerEntries_.push_back(i);
    }
  }
  indexStale_ = false;
}

std::string TZLBArchive::MarkerName() const {
  return std::string(kPasswordMarker) + std::string(platform::TrimBlanks(Password));
}

bool TZLBArchive::CheckPassword() {
  // Going through IndexOfFile sends the lookup down FindKey's marker path, and raises with no
  // archive open.
  return IndexOfFile(MarkerName()) != -1;
}

std::string TZLBArchive::PathKey(const std::string& path) {
  return std::string(platform::StripDrivePrefix(platform::DirectoryPart(path))) +
         std::string(platform::NamePart(path));
}

std::vector<int> TZLBArchive::SelectEntries(const std::string& mask, bool emptyMaskTakesAll,
                                            const std::string& without) const {
  // MatchesMask is false for a blank mask. A blank mask therefore takes nothing unless
  // emptyMaskTakesAll is set, and a blank `without` excludes nothing.
  const bool takeAll = emptyMaskTakesAll && mask.empty();
  std::vector<int> selected;
  for (int index = 0; index < static_cast<int>(Files.size()); ++index) {
    const TRegistryEntry& entry = Files[static_cast<std::size_t>(index)];
    if (IsPasswordMarkerName(entry.NameView())) continue;
    const std::string& key = entry.Key();
    if ((takeAll || MatchesMask(key, mask)) && !MatchesMask(key, without)) {
      selected.push_back(index);
    }
  }
  return selected;
}

void TZLBArchive::SelectKeysByMask(const std::string& mask) {
  WorkList.clear();
  // Keys go to the list as they are: a stored name holding a line break stays one item.
  for (const int index : SelectEntries(mask, false, WithoutFiles)) {
    WorkList.push_back(Files[static_cast<std::size_t>(index)].Key());
  }
}

// For example, "a\r\nb" gives "a" and "b", "a\r\n" gives only "a", "a\r\n\r\nb" keeps the empty
// middle line, and an empty text gives no lines. A lone LF stays inside its line.
std::vector<std::string> TZLBArchive::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    auto end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every line, the last included, gets CR LF, so SplitLines of the result returns the same lines as
// long as none holds CR LF.
std::string TZLBArchive::JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string TZLBArchive::GetTempArchiveName() {
  std::string directory(platform::DirectoryPart(ArchiveFileName));
  // An archive name with no directory part gets the current directory, so the temporary file is
  // made next to the archive.
  if (directory.empty() && !ArchiveFileName.empty()) directory = platform::CurrentDirectory();
  return platform::CreateTempFile(directory, texts::kTempFilePrefix);
}

void TZLBArchive::AddDirectoryFiles(const std::string& directory, std::vector<std::string>& list) {
  std::string dir = directory;
  // The trailing backslash is dropped so the joined paths below do not double it.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();

  std::vector<std::string> found;
  platform::DirectorySearch search(dir, "*.*",
                                   platform::faReadOnly | platform::faHidden | platform::faSysFile |
                                       platform::faDirectory | platform::faArchive,
                                   SkippedEntryReporter());
  platform::FoundFile file;
  while (search.Next(file)) {
    const std::string path = dir + "\\" + file.name;
    if ((file.attributes & platform::faDirectory) == 0) {
      found.push_back(path);
    } else if (file.name != "." && file.name != "..") {
      // Recursion appends straight to `list` while this directory's own paths wait in `found`, so
      // the contents of subdirectories come before the files of the directory above them.
      if (RecursePaths) AddDirectoryFiles(path, list);
      if (SavePaths) found.push_back(path);
    }
  }
  list.insert(list.end(), found.begin(), found.end());
}

platform::SkippedEntryHandler TZLBArchive::SkippedEntryReporter() {
  return [this](const std::string& path, const std::string& reason) {
    const std::string text = texts::kSkippedEntry + path + ": " + reason;
    // A skipped entry goes to the event, the window and the error log alike.
    LogError(text, text, text);
  };
}

}  // namespace qvx
