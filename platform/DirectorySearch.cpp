#include "platform/DirectorySearch.h"

#include "platform/WindowsPath.h"

namespace qvx::platform {

bool MatchesSearchPattern(const std::string& name, const std::string& pattern) {
  return pattern == "*" || pattern == "*.*" || WildcardMatch(name, pattern);
}

}  // namespace qvx::platform
