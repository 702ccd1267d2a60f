#include "platform/DirectorySearch.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/posix/FileInfo.h"
#include "platform/posix/SystemCalls.h"

namespace qvx::platform {

struct DirectorySearch::State {
  std::string directory;        // Windows form with a trailing backslash, or empty
  std::string nativeDirectory;  // with a trailing slash, or empty for the current directory
  std::string pattern;
  // A pattern without wildcards that names an existing entry exactly finds that entry alone: where
  // letter case tells names apart, "ipt_ECN.h" does not also pick up "ipt_ecn.h".
  bool exactNameOnly = false;
  std::uint32_t attributeMask;
  SkippedEntryHandler onSkipped;
  bool directoriesOnly = false;
  DIR* handle = nullptr;

  void Skip(const std::string& name, const std::string& reason) const {
    if (onSkipped) onSkipped(directory + QuoteNativeName(name), reason);
  }
};

DirectorySearch::DirectorySearch(const std::string& directory, const std::string& pattern,
                                 std::uint32_t attributeMask, SkippedEntryHandler onSkipped,
                                 SearchFor what)
    : state_(std::make_unique<State>()) {
  state_->directoriesOnly = what == SearchFor::DirectoriesOnly;
  state_->directory = WithTrailingBackslash(directory);
  state_->nativeDirectory = ToNativePath(state_->directory);
  state_->pattern = pattern;
  if (!HasWildcard(pattern) && HasWindowsForm(pattern)) {
    struct stat info {};
    state_->exactNameOnly = sys::LinkStat(state_->nativeDirectory + pattern, info) == 0;
  }
  state_->attributeMask = attributeMask;
  state_->onSkipped = std::move(onSkipped);
  state_->handle =
      sys::OpenDirectory(state_->nativeDirectory.empty() ? "." : state_->nativeDirectory);
  // A directory that is not there holds nothing; one that cannot be read is reported.
  if (state_->handle == nullptr && errno != ENOENT && errno != ENOTDIR) {
    state_->Skip("", "cannot be read: " + SystemErrorText(errno));
  }
}

DirectorySearch::~DirectorySearch() {
  if (state_->handle != nullptr) sys::CloseDirectory(state_->handle);
}

bool DirectorySearch::Next(FoundFile& found) {
  State& state = *state_;
  if (state.handle == nullptr) return false;
  while (const dirent* entry = sys::ReadDirectory(state.handle)) {
    const std::string name = entry->d_name;
    if (state.exactNameOnly ? name != state.pattern : !MatchesSearchPattern(name, state.pattern))
      continue;
    // What the system already tells is no directory (nor a link to one) needs no examining.
    const bool maybeDirectory =
        entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
    if (state.directoriesOnly && !maybeDirectory) continue;

    struct stat info {};
    if (sys::LinkStatIn(state.handle, name, info) != 0) {
      state.Skip(name, "cannot be examined: " + SystemErrorText(errno));
      continue;
    }
    // The entry as it would be reported: a link stands for its target. `reason` says why an entry
    // that the mask asks for cannot be reported after all.
    const char* reason = nullptr;
    if (S_ISLNK(info.st_mode)) {
      if (sys::StatIn(state.handle, name, info) != 0) {
        reason = "dangling symbolic link";
      } else if (S_ISDIR(info.st_mode)) {
        reason = "symbolic link to a directory";
      }
    }
    if (reason == nullptr && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      reason = "not a regular file or directory";
    }
    if (reason == nullptr && !HasWindowsForm(name))
      reason = "name cannot be written in Windows form";

    const std::uint32_t attributes = posix::AttributesOf(name, info);
    if (state.directoriesOnly && (attributes & faDirectory) == 0) continue;
    if (!MatchesAttributeMask(attributes, state.attributeMask)) continue;
    if (reason != nullptr) {
      state.Skip(name, reason);
      continue;
    }
    found.name = name;
    found.attributes = attributes;
    found.size = S_ISDIR(info.st_mode) ? 0 : info.st_size;
    found.lastWriteTime = posix::LastWriteTime(info);
    return true;
  }
  if (errno != 0) {
    state.Skip("", "the rest of the directory could not be read: " + SystemErrorText(errno));
  }
  sys::CloseDirectory(state.handle);
  state.handle = nullptr;
  return false;
}

}  // namespace qvx::platform
