// Extraction: from archives found by a mask, through the entries of one archive and the placing of
// one entry on disk, down to the copying or inflating of one data block.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/DataBlock.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/File.h"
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

}  // namespace

void TZLBArchive::ExtractFiles(const std::string& archiveMask, const std::string& destination,
                               const std::string& fileMask) {
  const ResolvedFileMask resolved = ResolveFileMask(archiveMask);
  WorkText = FindFiles(resolved.directory, resolved.pattern, 0);
  LoadWorkList();
  // Taken out of the shared work list: an event handler may run an operation that refills it.
  std::vector<std::string> found;
  found.swap(WorkList);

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
  for (const int index :
       SelectEntries(std::string(platform::TrimBlanks(fileMask)), true, WithoutFiles)) {
    ExtractEntryTo(destination, index);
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
  ExtractEntryTo(destination, index);
}

void TZLBArchive::ExtractEntryTo(const std::string& destination, int index) {
  const TRegistryEntry entry = GetEntry(index);
  const std::string key = entry.Key();
  const std::string name = entry.Name();
  const std::string storedPath = entry.Path();

  // Names and paths come from the archive: nothing in them may lead outside the destination.
  if (!IsSafeName(name) || (ExtractWithPath && !IsSafeStoredPath(storedPath))) {
    const std::string line = texts::kUnsafeEntryRefused + Printable(key);
    LogError(line, line, line);
    return;
  }

  // A blank destination is the current directory, also for a stored directory that begins with
  // a backslash: the entry then lands below the current directory, never at the root.
  const bool blankDestination = platform::TrimBlanks(destination).empty();
  std::string target = blankDestination ? std::string() : destination;
  if (ExtractWithPath) {
    ExtractBehindFoolder = NormalisedFolder(ExtractBehindFoolder);
    std::string below = storedPath;
    if (!ExtractBehindFoolder.empty()) {
      const std::string lowered = platform::WithTrailingBackslash(platform::FoldAsciiCase(below));
      const std::size_t at = lowered.find(ExtractBehindFoolder);
      if (at == std::string::npos) return;
      // The rest begins with the backslash that closes the folder.
      below = lowered.substr(at + ExtractBehindFoolder.size() - 1, kMaxStoredPathLength);
    }
    // A stored directory without a leading backslash goes below the destination, not beside it.
    if (!below.empty() && !below.starts_with('\\'))
      target = platform::WithTrailingBackslash(target);
    target += below;
  }
  target = platform::CollapseBackslashes(target);

  // The limit counts every backslash of the directory, those of the destination included.
  if (SubDirLowLevel >= 0 && std::count(target.begin(), target.end(), '\\') > SubDirLowLevel) {
    return;
  }

  if (target.ends_with('\\')) target.pop_back();
  if (target.empty()) {
    target = platform::CurrentDirectory();
  } else if (blankDestination || (!platform::HasDrivePrefix(target) && !target.starts_with('\\'))) {
    target = platform::CollapseBackslashes(platform::CurrentDirectory() + "\\" + target);
  }

  try {
    platform::ForceDirectories(target);
  } catch (const platform::IoError& error) {
    const std::string line = texts::kLogErrorPathCreation + key;
    LogError(texts::kUnableToCreateDestinationPath, line, line);
    LogCause(error.what());
    return;
  }

  const std::string fileName = platform::WithTrailingBackslash(target) + name;
  const bool exists = platform::FileExists(fileName);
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
    platform::AtomicFileWriter writer(fileName);
    TFileStream output(writer.file());
    if (ExtractEntry(index, output)) {
      // An extracted file can always be extracted again: no flush to the disk per file.
      writer.Commit(platform::AtomicFileWriter::Durability::Unflushed);
      if (OnFileExtracted) {
        heldArchive_.reset();
        OnFileExtracted(fileName);
      }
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
    crc = ReadDataBlock(archive, entry, destination, progress);
  } catch (const platform::IoError& error) {
    if (handlerRaised) throw;
    Abandon(texts::Format(texts::kFileIsCorrupt, number), "", error);
  } catch (...) {
    if (handlerRaised) throw;
    Abandon(texts::Format(texts::kFileIsCorrupt, number), "");
  }
  if (CheckCRC && crc != entry.Crc()) {
    Abandon(texts::Format(texts::kFileFailedCrcCheck, number), "");
  }
  return true;
}

}  // namespace qvx
