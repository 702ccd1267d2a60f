#pragma once
// The engine's one error type: an operation abandoned with a text for the user. The top level turns
// it into a message and an exit status.

#include <stdexcept>

#include "engine/EngineTexts.h"

namespace qvx {

class EArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by a progress handler to abandon the running operation.
class EArchiveCancelled : public EArchiveError {
 public:
  EArchiveCancelled() : EArchiveError(texts::kOperationCancelled) {}
};

}  // namespace qvx
