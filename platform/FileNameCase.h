#pragma once
// Whether the file system of the running system treats names that differ only in the letter case
// of A-Z as one file. On Windows it does, so keys of stored files compare without regard to case
// and operands may be lowered; on POSIX `ipt_ECN.h` and `ipt_ecn.h` are two files, so a file's key
// names an existing entry only when it matches exactly.

#include <string>
#include <string_view>

#include "platform/SystemKind.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {

inline constexpr bool kFileNamesIgnoreCase = kWindowsSystem;

// The text under which the file system tells names apart: folded where case is ignored, unchanged
// where it is not.
inline std::string FileNameIdentity(std::string_view name) {
  if constexpr (kFileNamesIgnoreCase) return FoldAsciiCase(name);
  return std::string(name);
}

}  // namespace qvx::platform
