/*
 * Builds the platform exception together with its composed message.
 */
#include "platform/IoError.h"

#include <utility>

namespace qvx::platform {

// The base is initialized before the members, so operation and path are read before they are moved
// away.
IoError::IoError(std::string operation, std::string path, int errorCode)
    : std::runtime_error(operation + " " + path + ": " + SystemErrorText(errorCode)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      errorCode_(errorCode) {}

}  // namespace qvx::platform
