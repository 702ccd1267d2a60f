#include "platform/Terminal.h"

#include <unistd.h>

namespace qvx::platform {

bool IsTerminal(StandardStream stream) {
  return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

}  // namespace qvx::platform
