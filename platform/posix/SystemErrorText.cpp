/*
 * Turns an operating-system error number into the standard system category's message.
 */
#include <system_error>

#include "platform/IoError.h"

namespace qvx::platform {

std::string SystemErrorText(int errorCode) {
  return std::system_category().message(errorCode);
}

}  // namespace qvx::platform
