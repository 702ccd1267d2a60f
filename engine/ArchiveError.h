#pragma once
// The engine's one error type: an operation abandoned with a text for the user. The top level turns
// it into a message and an exit status.

#include <stdexcept>

namespace qvx {

class EArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text of the error raised when an archive would reach 2 GiB, the limit of its 32-bit offsets.
inline constexpr const char* kArchiveTooLarge = "The archive would exceed 2147483647 bytes";

}  // namespace qvx
