#include "platform/DirectorySearch.h"

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "platform/win32/FileInfo.h"
#include "platform/win32/SystemCalls.h"

namespace qvx::platform {

struct DirectorySearch::State {
  std::string directory;  // Windows form with a trailing backslash, or empty
  std::string pattern;
  std::uint32_t attributeMask;
  SkippedEntryHandler onSkipped;
  bool directoriesOnly = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA pending{};  // the entry FindFirstFile found, not yet looked at
  bool hasPending = false;

  void Skip(const std::string& name, const std::string& reason) const {
    if (onSkipped) onSkipped(directory + name, reason);
  }
};

DirectorySearch::DirectorySearch(const std::string& directory, const std::string& pattern,
                                 std::uint32_t attributeMask, SkippedEntryHandler onSkipped,
                                 SearchFor what)
    : state_(std::make_unique<State>()) {
  state_->directory = WithTrailingBackslash(directory);
  state_->pattern = pattern;
  state_->attributeMask = attributeMask;
  state_->onSkipped = std::move(onSkipped);
  state_->directoriesOnly = what == SearchFor::DirectoriesOnly;
  // The system's search takes the pattern; each name it finds is checked against the same pattern
  // again, because the system also matches the generated short (8.3) names.
  state_->handle = sys::FindFirstFile(ToNativePath(state_->directory + pattern), state_->pending);
  state_->hasPending = state_->handle != INVALID_HANDLE_VALUE;
  // A directory that is not there, or holds nothing the pattern matches, holds nothing; one that
  // cannot be read is reported.
  if (!state_->hasPending) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
        error != ERROR_NO_MORE_FILES && error != ERROR_DIRECTORY) {
      state_->Skip("", "cannot be read: " + SystemErrorText(static_cast<int>(error)));
    }
  }
}

DirectorySearch::~DirectorySearch() {
  if (state_->handle != INVALID_HANDLE_VALUE) sys::FindClose(state_->handle);
}

bool DirectorySearch::Next(FoundFile& found) {
  State& state = *state_;
  if (state.handle == INVALID_HANDLE_VALUE) return false;
  WIN32_FIND_DATAA entry{};
  for (;;) {
    if (state.hasPending) {
      entry = state.pending;
      state.hasPending = false;
    } else if (!sys::FindNextFile(state.handle, entry)) {
      if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
        state.Skip("", "the rest of the directory could not be read: " +
                           SystemErrorText(static_cast<int>(error)));
      }
      sys::FindClose(state.handle);
      state.handle = INVALID_HANDLE_VALUE;
      return false;
    }
    const std::string name = FromNativePath(entry.cFileName);
    if (!MatchesSearchPattern(name, state.pattern)) continue;
    const std::uint32_t attributes = win32::AttributesOf(entry.dwFileAttributes);
    if (state.directoriesOnly && (attributes & faDirectory) == 0) continue;
    if (!MatchesAttributeMask(attributes, state.attributeMask)) continue;
    // A directory reached through a link or junction is never descended.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (attributes & faDirectory) != 0) {
      state.Skip(name, "symbolic link to a directory");
      continue;
    }
    found.name = name;
    found.attributes = attributes;
    found.size = (attributes & faDirectory) != 0
                     ? 0
                     : static_cast<std::int64_t>((std::uint64_t{entry.nFileSizeHigh} << 32) |
                                                 entry.nFileSizeLow);
    found.lastWriteTime = win32::LastWriteTime(entry.ftLastWriteTime);
    return true;
  }
}

}  // namespace qvx::platform
