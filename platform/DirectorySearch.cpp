/*
 * Decides, by name and by attributes, whether a found entry is reported.
 */
#include "platform/DirectorySearch.h"

#include "platform/FileSystem.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {

bool MatchesSearchPattern(const std::string& name, const std::string& pattern) {
  return pattern == "*" || pattern == "*.*" || WildcardMatch(name, pattern);
}

bool MatchesAttributeMask(std::uint32_t attributes, std::uint32_t attributeMask) {
  constexpr std::uint32_t kRequestedAttributes = faHidden | faSysFile | faDirectory;
  // Read-only and archive bits never refuse an entry; attributes faHidden|faArchive under mask
  // faDirectory leave faHidden set, so the result is false.
  return (attributes & kRequestedAttributes & ~attributeMask) == 0;
}

}  // namespace qvx::platform
