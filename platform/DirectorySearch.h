#pragma once
// Directory enumeration in the manner of the Windows find-first / find-next calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qvx::platform {

struct FoundFile {
  std::string name;          // the entry's name in Windows form, no directory
  std::uint32_t attributes;  // FileAttribute bits
  std::int64_t size;         // bytes; 0 for a directory
  double lastWriteTime;      // TDateTime, local time cut to the even second
};

// Called for an entry that the search cannot report: a dangling symbolic link, a link to a
// directory, a FIFO, socket or device, or a name that has no Windows form. `path` is the entry's
// path in Windows form (directory as given plus the name, quoted by QuoteNativeName so that a
// backslash inside it is shown as it is on disk), `reason` says why it was passed over.
using SkippedEntryHandler = std::function<void(const std::string& path, const std::string& reason)>;

// What a search reports: every entry the rules below admit, or the directories among them alone.
// A search for directories alone passes over, unexamined and quietly, the entries that the system
// already tells are no directories.
enum class SearchFor { Everything, DirectoriesOnly };

// Enumerates the entries of one directory whose names match a pattern.
//
// - The pattern uses '?' and '*' and is matched without regard to the case of A-Z; "*.*" and "*"
//   match every name, with or without a dot. A pattern without wildcards that names an entry in
//   exactly its letters finds that entry alone (on a system where case tells names apart).
// - Regular files and read-only files are always reported; entries with the hidden, system or
//   directory attribute only when `attributeMask` holds each such attribute they carry.
// - "." and ".." are reported like any directory (when the mask has faDirectory and they match).
// - A symbolic link to a regular file is reported as that file. Symbolic links are never followed
//   into directories: such links, and every other kind of special file, go to the skipped handler.
// - An entry that the pattern or the mask leaves out is passed over quietly, even one that could
//   not have been reported.
// - Entries come in the order the system gives them. When reading the directory fails part-way,
//   the search ends and the skipped handler is told the directory's own path.
class DirectorySearch {
 public:
  // directory: Windows form, with or without a trailing backslash. A directory that is not there
  // yields no entries; one that cannot be read yields none and is told to the skipped handler.
  DirectorySearch(const std::string& directory, const std::string& pattern,
                  std::uint32_t attributeMask, SkippedEntryHandler onSkipped = {},
                  SearchFor what = SearchFor::Everything);
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Fills `found` with the next matching entry; false when there is none left.
  bool Next(FoundFile& found);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when a name matches a search pattern by the rules above ("*.*" matches every name).
bool MatchesSearchPattern(const std::string& name, const std::string& pattern);

// True when an entry with these FileAttribute bits is reported under the attribute mask by the
// rules above: each hidden, system or directory attribute it carries must be in the mask.
bool MatchesAttributeMask(std::uint32_t attributes, std::uint32_t attributeMask);

}  // namespace qvx::platform
