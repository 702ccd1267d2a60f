#include "platform/IoError.h"

#include <system_error>
#include <utility>

namespace qvx::platform {

IoError::IoError(std::string operation, std::string path, int errorCode)
    : std::runtime_error(operation + " " + path + ": " + std::system_category().message(errorCode)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      errorCode_(errorCode) {}

}  // namespace qvx::platform
