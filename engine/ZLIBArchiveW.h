#pragma once
// TZLBArchive: the archive engine. One object owns at most one open archive, keeps its registry in
// memory and performs every operation on it. It writes its lines to a messages window and reports
// each error through OnErrorLogged (and the error log when CreateErrorLog is on). An operation that
// cannot go on fires OnErrorLogged and then raises EArchiveError with the same text.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "compress/ZlibStreams.h"
#include "engine/ArchiveError.h"
#include "engine/ArchiveFormat.h"
#include "engine/ArchiveRewrite.h"
#include "engine/DataBlock.h"
#include "engine/EngineTexts.h"
#include "engine/EntryKeyIndex.h"
#include "engine/EntryPlacement.h"
#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"
#include "platform/DirectoryLock.h"
#include "platform/DirectorySearch.h"
#include "platform/File.h"

namespace qvx {

class TZLBArchive;

using TReplaceFileEvent = std::function<void(const std::string& Filename, bool& Replace)>;
using TFileExtractedEvent = std::function<void(const std::string& filename)>;
using TNotifyEvent = std::function<void(TZLBArchive& Sender)>;
using TErrorLogEvent = std::function<void(const std::string& Msg)>;
using TInfoLogEvent = std::function<void(const std::string& Msg)>;
using TProgressEvent = std::function<void(const std::string& Msg, int Percentage)>;

// What the engine is doing; drives which progress lines are shown.
enum class TOperationKind : std::uint8_t {
  RegistryRead = 0,
  Extract = 1,
  Add = 2,
  Update = 3,
  WriteRegistry = 4,
  Idle = 5,
};

// A file mask split into the directory to search and the pattern to search it with.
struct ResolvedFileMask {
  std::string directory;
  std::string pattern;
};

// Exclusion attribute bits for adding by mask (the Windows read-only, hidden and system bits).
inline constexpr std::uint32_t kExcludeReadOnly = 1;
inline constexpr std::uint32_t kExcludeHidden = 2;
inline constexpr std::uint32_t kExcludeSystem = 4;

class TZLBArchive {
 public:
  // The engine writes its lines into `messages`, which must outlive it.
  explicit TZLBArchive(MessagesWindow& messages);
  // Closes an open archive without writing anything.
  virtual ~TZLBArchive();
  TZLBArchive(const TZLBArchive&) = delete;
  TZLBArchive& operator=(const TZLBArchive&) = delete;

  // Published properties, with their initial values.
  std::string WithoutFiles;
  bool RefreshSameOrOlder = false;
  std::string ExtractBehindFoolder;
  std::string Password;
  std::int32_t SubDirLowLevel = -1;
  bool AddWithoutReadOnlyFiles = false;
  bool AddWithoutHiddenFiles = false;
  bool AddWithoutSysFiles = false;
  TFileCompressionLevel CompressionLevel = fcDefault;
  bool ExtractWithPath = false;
  bool CheckCRC = false;
  bool SavePaths = true;
  bool RecursePaths = false;
  TReplaceFileEvent OnReplaceFile;
  TFileExtractedEvent OnFileExtracted;
  TNotifyEvent OnArchiveOpened;
  TFileExtractedEvent OnStreamExtracted;
  TErrorLogEvent OnErrorLogged;
  TProgressEvent OnProgress;
  TInfoLogEvent OnInfo;
  bool CreateErrorLog = false;
  std::string ErrorLogFileName = texts::kDefaultErrorLogFileName;
  // How many threads read, checksum and deflate source files while adding and updating, and read
  // and inflate entries while extracting; 0 is one per core. The archive or files written and the
  // lines reported are the same whatever the number.
  unsigned PreparingThreads = 0;

  // --- Opening and the registry -------------------------------------------------------------

  // Opens an existing archive and reads its registry; true on success. A missing or unopenable
  // file leaves the name set with no entries; a corrupted one leaves no archive open.
  bool OpenArchive(const std::string& fileName);
  // Opens the named archive, or prepares a new, empty one when no such file exists. A name without
  // an extension gets ".ZIV". False when an existing file could not be opened as an archive, so a
  // caller never writes over a file that is not one.
  bool CreateArchive(const std::string& fileName);
  // Forgets the open archive without writing anything.
  void CloseArchive();

  // Number of entries. Raises with no archive open.
  int FileCount();
  // A copy of the entry at the 0-based index. Raises for an index out of range.
  TRegistryEntry GetEntry(int index);
  // Replaces the entry at the index in memory; the file changes when the registry is next written.
  void SetEntry(int index, const TRegistryEntry& entry);
  // Index of the entry that a path the user names refers to, or -1: an entry whose key matches
  // exactly goes before the first one that matches without regard to the case of A-Z. A path
  // holding the password marker is compared with the names of the marker entries alone. Raises with
  // no archive open.
  int IndexOfFile(const std::string& path);
  // Index of the entry that a file on disk would be stored as, or -1: only a key that the file
  // system would take for the same file matches, so on a case-sensitive system `ipt_ECN.h` never
  // names the entry of `ipt_ecn.h`. Raises with no archive open.
  int IndexOfSourceFile(const std::string& path);

  // Creates a new, empty, uniquely named temporary file for a rewrite of the archive and returns
  // its name: in the archive's own directory, so the finished file can be renamed over the archive.
  virtual std::string GetTempArchiveName();
  // Appends to `list` the paths found in `directory` (subdirectories expanded first when
  // RecursePaths is on, directories themselves collected when SavePaths is on).
  virtual void AddDirectoryFiles(const std::string& directory, std::vector<std::string>& list);

  // --- Extraction ---------------------------------------------------------------------------

  // Extracts the entries matching `fileMask` (blank: all) into `destination` from every archive
  // whose name matches `archiveMask` and that carries the marker of the current Password.
  void ExtractFiles(const std::string& archiveMask, const std::string& destination,
                    const std::string& fileMask);
  // Extracts the entries of the open archive that match the mask and not WithoutFiles.
  void ExtractEntries(const std::string& destination, const std::string& fileMask);
  // Extracts the entry with the key (an exact match first) into the destination directory, by the
  // path properties.
  void ExtractFile(const std::string& destination, const std::string& key);
  // Writes exactly the entry's Size bytes into `destination` (empty, at position 0); true when
  // written and, with CheckCRC on, the checksum matched. A corrupt entry raises.
  bool ExtractEntry(int index, TStream& destination);

  // --- Adding and updating ------------------------------------------------------------------

  // Adds the files that a mask selects on disk (files already stored are updated).
  void AddFiles(const std::string& mask);
  // Adds the files named in the text, one path per CR LF separated line.
  void AddFileList(const std::string& text);
  // Adds the files named in the list, one path per item (a path may hold any character).
  void AddFileList(std::vector<std::string> paths);
  // The adding core: stores the listed files that are not yet in the archive, then passes the
  // others on to updating. Changes the list. `directories`, when given, holds every item of the
  // list that names a directory, as a search found them: the other items are then taken for files
  // without asking the system again.
  void AddEntries(std::vector<std::string>& list,
                  const std::unordered_set<std::string>* directories = nullptr);
  // Refreshes from disk every stored entry whose key matches the mask.
  void UpdateFiles(const std::string& mask);
  // The updating core: replaces stored entries by the current contents of the listed files.
  // Changes the list.
  void UpdateEntries(std::vector<std::string>& list);

  // --- Deleting and renaming ----------------------------------------------------------------

  // Deletes every entry whose key matches the mask (never the password marker entry).
  void DeleteFiles(const std::string& mask);
  // Deletes, for each listed path or key, the first entry with that key. Changes the list.
  void DeleteEntries(std::vector<std::string>& list);
  // Gives the entry that the old name names the name and path of the new name.
  void RenameEntry(const std::string& oldName, const std::string& newName);

  // --- Listing ------------------------------------------------------------------------------

  // Fills the grid with one row per entry matching the mask (blank: all) and not WithoutFiles:
  // key, date-time text, size and stored size as a percentage. Without sizes, appends the keys to
  // the messages window instead. The password marker entry is never listed.
  void ListFiles(const std::string& mask, bool withSizes, ListingGrid& grid);

  // --- Password -----------------------------------------------------------------------------

  // True when the archive holds the marker entry of the current Password (blanks trimmed).
  bool CheckPassword();

  // --- Error log and report lines -----------------------------------------------------------

  // Appends "<date time> <archive name>:<message>" and CR LF to the error log; never raises. The
  // first failure to write it is reported as an error (without a log line).
  void WriteErrorLog(const std::string& message);
  // Shows the operation text for the kinds that report (extract, add, update).
  void ReportProgress();
  // Writes a report line into the messages window: marker texts hidden, "@PERCENT@" with a negative
  // percentage extends the last line with the ratio, repeated texts written once.
  void ReportLine(const std::string& text, int percentage);

  // --- Masks and file search ----------------------------------------------------------------

  // Whole-text wildcard test of a key against one mask ('?', '*', case of A-Z ignored). False for a
  // key beginning with the password marker and for a blank mask; "*.*" needs a dot.
  bool MatchesMask(const std::string& key, const std::string& mask) const;
  // Splits a file mask into an absolute directory and a pattern.
  static ResolvedFileMask ResolveFileMask(const std::string& mask);
  // Full paths of the entries of one directory that fit the pattern, less those carrying every
  // attribute of `excludedAttributes` and those matching WithoutFiles. `directories`, when given,
  // receives those of the paths that name directories.
  std::vector<std::string> FindFilePaths(const std::string& directory, const std::string& pattern,
                                         std::uint32_t excludedAttributes,
                                         std::unordered_set<std::string>* directories = nullptr);
  // FindFilePaths as text: each path followed by CR LF.
  std::string FindFiles(const std::string& directory, const std::string& pattern,
                        std::uint32_t excludedAttributes);
  // Appends to `paths` the FindFilePaths result of every subdirectory below `directory`, depth
  // first, down to SubDirLowLevel levels; hidden and system subdirectories are never searched.
  void ScanSubdirectoryPaths(const std::string& directory, const std::string& pattern,
                             std::uint32_t excludedAttributes, std::vector<std::string>& paths,
                             std::unordered_set<std::string>* directories = nullptr);
  // ScanSubdirectoryPaths appending to WorkText, each path followed by CR LF.
  void ScanSubdirectories(const std::string& directory, const std::string& pattern,
                          std::uint32_t excludedAttributes);

  // --- State, read-only for callers ---------------------------------------------------------

  const std::string& archiveFileName() const { return ArchiveFileName; }
  bool newArchive() const { return NewArchive; }
  const TArchiveTrailer& trailer() const { return Trailer; }
  const std::string& lastReportLine() const { return LastReportLine; }
  TOperationKind operationKind() const { return OperationKind; }

 protected:
  // Reports an error: fires OnErrorLogged, writes the messages-window line (when not empty) and the
  // error-log line (when CreateErrorLog is on and the line is not empty).
  void LogError(const std::string& eventText, const std::string& windowLine,
                const std::string& logLine);
  // Reports an error that ends the operation, then raises EArchiveError with the event text.
  [[noreturn]] void Abandon(const std::string& eventText, const std::string& logLine);
  // The same, followed by the failure that caused it (the system's account of an I/O error).
  [[noreturn]] void Abandon(const std::string& eventText, const std::string& logLine,
                            const std::exception& cause);
  // Reports the failure behind an error just reported, so that the user learns its cause (a full
  // disk, an I/O error) beside the text that names what could not be done.
  void LogCause(const std::string& cause);
  // Reports a source file left out, with its cause when one is known.
  void ReportSkipped(const std::string& text, const std::string& cause);

  // Reports a directory entry that a search passed over (a special file, a name with no Windows
  // form), so nothing is left out silently.
  platform::SkippedEntryHandler SkippedEntryReporter();

  // The name of the password marker entry for the current Password: the marker followed by the
  // password with blanks trimmed.
  std::string MarkerName() const;

  // The key of a path given to adding (with SavePaths on) or deleting: its directory part without
  // a drive prefix, followed by its name part.
  static std::string PathKey(const std::string& path);

  // The indexes, in registry order, of the entries an operation over a mask takes: never the
  // password marker entry; those whose key matches `mask` (every one when `mask` is empty and
  // `emptyMaskTakesAll`); none whose key matches `without`.
  std::vector<int> SelectEntries(const std::string& mask, bool emptyMaskTakesAll,
                                 const std::string& without) const;
  // Loads WorkList with the keys of the entries that match the mask and not WithoutFiles.
  void SelectKeysByMask(const std::string& mask);

  // The lines of a text separated by CR LF (a last CR LF ends the last line), and the text of lines
  // each followed by CR LF: how paths travel as text.
  static std::vector<std::string> SplitLines(const std::string& text);
  static std::string JoinLines(const std::vector<std::string>& lines);

  // Sets the operation state before ReportProgress.
  void SetOperation(TOperationKind kind, std::string text, std::int64_t total);

  // Advances the done count of the current step to `done` (of OperationTotal) and tells OnProgress
  // with the operation text and the percentage, at most a few times a second and always when the
  // step completes. A handler abandons the operation by raising an exception (EArchiveCancelled is
  // meant for it); the operation then ends like any abandoned one.
  void ReportBytes(std::int64_t done);

  // Held by every operation that changes the archive, from before it reads the registry to after
  // the rewritten archive has been reopened. It serialises with every other writer of archives in
  // the same directory, in this process or another, and when another writer replaced the archive
  // since it was opened, it reopens it first so that no change is lost. Re-entrant within one
  // engine object, so an operation may call another.
  class ChangeGuard {
   public:
    explicit ChangeGuard(TZLBArchive& engine);
    ~ChangeGuard();
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

   private:
    TZLBArchive& engine_;
  };

  // Ends a rewrite: writes the registry of `entries` and the trailer, puts the new file in place
  // of the archive and takes what it wrote as the open archive, so Files then mirrors the new file
  // without reading it back (a read that failed then would report a completed change as failed).
  // Files itself is never changed before: when anything fails, it still mirrors the unchanged
  // archive, which is reread, and the error passes on.
  void FinishRewrite(ArchiveRewrite& rewrite, std::vector<TRegistryEntry> entries);

  // The archive file opened for reading its data, other writers denied. Abandons the operation
  // with "Unable to open file (%s)" when it cannot be opened.
  platform::File OpenArchiveForReading();

  // The archive file for reading entries' blocks: while `holdArchiveForReading_` is set, one
  // descriptor, opened when first needed, serves the entries until `heldArchive_` lets it go;
  // otherwise a descriptor of its own each time. Abandons the operation as OpenArchiveForReading
  // does.
  std::shared_ptr<platform::File> ArchiveForReading();
  bool holdArchiveForReading_ = false;
  std::shared_ptr<platform::File> heldArchive_;
  // Holds one descriptor of the archive for the entries read while it lives.
  class HeldArchive {
   public:
    explicit HeldArchive(TZLBArchive& engine);
    ~HeldArchive();
    HeldArchive(const HeldArchive&) = delete;
    HeldArchive& operator=(const HeldArchive&) = delete;

   private:
    TZLBArchive& engine_;
    bool wasHeld_;
  };

  MessagesWindow& messages_;

  std::vector<TRegistryEntry> Files;
  TArchiveTrailer Trailer;
  bool NewArchive = false;
  std::string ArchiveFileName;
  std::vector<std::string> WorkList;
  std::string WorkText;

  TOperationKind OperationKind = TOperationKind::RegistryRead;
  std::string OperationText;
  std::int64_t OperationTotal = 0;
  std::int64_t OperationDone = 0;
  std::string LastReportLine;

 private:
  // The deleting core: removes the entries at the indexes (valid ones of the registry as it stands,
  // each at most once) and rewrites the archive, also when there are none. The caller holds a
  // ChangeGuard from before it chose the indexes, so they still name the same entries.
  void DeleteIndexes(const std::vector<int>& indexes);
  void ScanSubdirectoriesAt(const std::string& directory, const std::string& pattern,
                            std::uint32_t excludedAttributes, int depth,
                            std::vector<std::string>& paths,
                            std::unordered_set<std::string>* directories);
  // The rules that place entries below the destination, from the path properties as they are now;
  // with ExtractWithPath on, ExtractBehindFoolder is rewritten into its working form.
  PlacementRules PlacementFor(const std::string& destination);
  // Places the entry at the index on disk by the rules. `prepared`, when given, is the entry's
  // file already written beside its final name.
  void ExtractEntryTo(const PlacementRules& rules, int index,
                      std::optional<PreparedFile> prepared = std::nullopt);
  // Takes the contents already written for the entry as extracted: their progress, and the CRC
  // check when CheckCRC is on.
  void AcceptContents(int index, const TRegistryEntry& entry, std::uint32_t crc);
  // Abandons the operation when CheckCRC is on and the contents' CRC-32 is not the entry's.
  void CheckExtractedCrc(int index, const TRegistryEntry& entry, std::uint32_t crc);

  // The key that a path stands for: its directory part (drive removed with SavePaths on) and name.
  std::string LookupKey(const std::string& path) const;
  // The first index of a key, or -1. Keys holding the marker find marker entries by Name alone;
  // other keys find ordinary entries, by exact key first and, with `anyCase`, then without regard
  // to the case of A-Z.
  int FindKey(const std::string& key, bool anyCase);

  // Lookups of the first index with a key: ordinary entries by exact key and without regard to
  // the case of A-Z, each table built when first needed (a listing or an extraction needs none);
  // the marker entries, the only ones a marker lookup can find, in registry order. Rebuilt when an
  // entry's key changes.
  void RebuildIndex();
  EntryKeyIndex exactKeys_{EntryKeyIndex::Comparison::Exact};
  EntryKeyIndex anyCaseKeys_{EntryKeyIndex::Comparison::AnyCase};
  std::vector<int> markerEntries_;
  bool indexStale_ = false;

  // Brings the in-memory registry in line with the file when another writer has changed it.
  void RefreshFromDisk();
  std::unique_ptr<platform::DirectoryLock> changeLock_;
  int changeDepth_ = 0;
  std::int64_t openedSize_ = 0;  // size of the archive file when it was last read
  // The CRC-32 of the open archive's data area, when known: a rewrite that copies the whole area
  // then has the new file's checksum without reading the copy back.
  std::optional<std::uint32_t> dataAreaCrc_;
  std::chrono::steady_clock::time_point lastProgressReport_;
  bool destroying_ = false;
  bool errorLogFailureReported_ = false;
};

}  // namespace qvx
