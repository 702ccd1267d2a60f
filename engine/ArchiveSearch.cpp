// Wildcard masks and the file-system search that selects files by directory and pattern.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ArchiveFormat.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx {
namespace {

// Every attribute admitted: files, directories ("." and ".." too), hidden and system entries.
constexpr std::uint32_t kEveryAttribute = platform::faReadOnly | platform::faHidden |
                                          platform::faSysFile | platform::faDirectory |
                                          platform::faArchive;

// A directory as the searches take it: blanks trimmed, one trailing backslash dropped.
std::string SearchDirectory(std::string_view directory) {
  std::string_view trimmed = platform::TrimBlanks(directory);
  if (trimmed.ends_with('\\')) trimmed.remove_suffix(1);
  return std::string(trimmed);
}

}  // namespace

bool TZLBArchive::MatchesMask(const std::string& key, const std::string& mask) const {
  if (IsPasswordMarkerName(key)) return false;
  if (platform::TrimBlanks(mask).empty()) return false;
  return platform::WildcardMatch(key, mask);
}

ResolvedFileMask TZLBArchive::ResolveFileMask(const std::string& mask) {
  std::string directory(platform::DirectoryPart(mask));
  std::string pattern(platform::NamePart(mask));
  if (directory.empty()) {
    directory = platform::CurrentDirectory();
  } else if (!platform::HasDrivePrefix(directory) && !directory.starts_with('\\')) {
    directory = platform::CurrentDirectory() + "\\" + directory;
  }
  // A root current directory ("\") would otherwise double the separator; a network name loses one
  // of its two leading backslashes the same way.
  return {platform::CollapseBackslashes(directory), std::move(pattern)};
}

std::vector<std::string> TZLBArchive::FindFilePaths(const std::string& directory,
                                                    const std::string& pattern,
                                                    std::uint32_t excludedAttributes,
                                                    std::unordered_set<std::string>* directories) {
  const std::string searched = SearchDirectory(directory);
  if (searched.empty()) return {};

  // Entries the platform cannot hand over (special files, names without a Windows form) are told
  // to the user unless WithoutFiles leaves them out anyway.
  platform::DirectorySearch search(
      searched + "\\", pattern, kEveryAttribute,
      [this, report = SkippedEntryReporter()](const std::string& path, const std::string& reason) {
        if (!MatchesMask(path, WithoutFiles)) report(path, reason);
      });
  std::vector<std::string> paths;
  platform::FoundFile found;
  while (search.Next(found)) {
    // An entry is left out only when it carries every excluded attribute.
    if (excludedAttributes != 0 && (found.attributes & excludedAttributes) == excludedAttributes) {
      continue;
    }
    std::string fullPath = searched + "\\" + found.name;
    if (MatchesMask(fullPath, WithoutFiles)) continue;
    if (directories != nullptr && (found.attributes & platform::faDirectory) != 0) {
      directories->insert(fullPath);
    }
    paths.push_back(std::move(fullPath));
  }
  return paths;
}

std::string TZLBArchive::FindFiles(const std::string& directory, const std::string& pattern,
                                   std::uint32_t excludedAttributes) {
  return JoinLines(FindFilePaths(directory, pattern, excludedAttributes));
}

void TZLBArchive::ScanSubdirectoryPaths(const std::string& directory, const std::string& pattern,
                                        std::uint32_t excludedAttributes,
                                        std::vector<std::string>& paths,
                                        std::unordered_set<std::string>* directories) {
  ScanSubdirectoriesAt(SearchDirectory(directory), pattern, excludedAttributes, 0, paths,
                       directories);
}

void TZLBArchive::ScanSubdirectories(const std::string& directory, const std::string& pattern,
                                     std::uint32_t excludedAttributes) {
  std::vector<std::string> paths;
  ScanSubdirectoryPaths(directory, pattern, excludedAttributes, paths);
  WorkText += JoinLines(paths);
}

void TZLBArchive::ScanSubdirectoriesAt(const std::string& directory, const std::string& pattern,
                                       std::uint32_t excludedAttributes, int depth,
                                       std::vector<std::string>& paths,
                                       std::unordered_set<std::string>* directories) {
  if (SubDirLowLevel != -1 && depth + 1 > SubDirLowLevel) return;
  // Only directories are asked for, so hidden and system subdirectories are never searched. A
  // directory whose reading fails is told (its entries are told by FindFilePaths), so no
  // subdirectory is left out silently.
  platform::DirectorySearch search(
      directory + "\\", "*.*", platform::faDirectory,
      [report = SkippedEntryReporter()](const std::string& path, const std::string& reason) {
        if (path.ends_with('\\')) report(path, reason);
      },
      platform::SearchFor::DirectoriesOnly);
  platform::FoundFile found;
  while (search.Next(found)) {
    if (found.name == "." || found.name == "..") continue;
    const std::string subdirectory = directory + "\\" + found.name;
    std::vector<std::string> files =
        FindFilePaths(subdirectory, pattern, excludedAttributes, directories);
    paths.insert(paths.end(), std::make_move_iterator(files.begin()),
                 std::make_move_iterator(files.end()));
    ScanSubdirectoriesAt(subdirectory, pattern, excludedAttributes, depth + 1, paths, directories);
  }
}

}  // namespace qvx
