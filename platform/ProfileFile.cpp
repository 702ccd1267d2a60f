/*
 * ReadString answers with the caller's default wherever Read finds nothing.
 */
#include "platform/ProfileFile.h"

namespace qvx::platform {

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  // A value that is present but empty is returned as it is, not replaced by the default.
  return Read(section, key).value_or(std::string(defaultValue));
}

}  // namespace qvx::platform
