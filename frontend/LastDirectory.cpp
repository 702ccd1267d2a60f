/*
 * Keeps one directory for the whole run. RememberFile and RememberFolder overwrite it with a full
 * native name, and the two getters read it.
 */
#include "frontend/LastDirectory.h"

#include "frontend/CommandWords.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::frontend {

namespace {

// A function-local static that starts empty on first use, so "no choice yet" means an empty
// string.
std::string& Last() {
  static std::string directory;
  return directory;
}

// The directory without its trailing backslash, except for a root ("\" or "C:\").
std::string WithoutTrailingBackslash(std::string directory) {
  // "C:\" keeps its backslash, because stripping the drive leaves "\" of size 1. "C:\work\"
  // becomes "C:\work".
  if (directory.size() > 1 && directory.back() == '\\' &&
      platform::StripDrivePrefix(directory).size() > 1) {
    directory.pop_back();
  }
  return directory;
}

}  // namespace

std::string LastDirectory() {
  return Last();
}

std::string LastDirectoryOr(const std::string& otherwise) {
  return Last().empty() ? otherwise : Last();
}

void RememberFile(const std::string& nativeFile) {
  // An empty name leaves the remembered directory as it was.
  if (nativeFile.empty()) return;
  // The name is made full first, so a relative file is remembered under the current directory.
  const std::string directory(platform::DirectoryPart(FullNameFromUser(nativeFile)));
  Last() = platform::ToNativePath(WithoutTrailingBackslash(directory));
}

void RememberFolder(const std::string& nativeFolder) {
  if (nativeFolder.empty()) return;
  Last() = platform::ToNativePath(WithoutTrailingBackslash(FullNameFromUser(nativeFolder)));
}

}  // namespace qvx::frontend
