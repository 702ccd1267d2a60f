/*
 * Tells whether standard output or standard error is a terminal, and rings the bell only on a
 * terminal.
 */
#include "platform/Terminal.h"

#include <unistd.h>

#include <cstdio>

#include "platform/Beep.h"

namespace qvx::platform {

bool IsTerminal(StandardStream stream) {
  // Any stream other than Output is checked as standard error.
  return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void SystemBeep() {
  // The bell character goes out only when stderr is a terminal, so redirected error output never
  // receives it.
  if (IsTerminal(StandardStream::Error)) std::fputc('\a', stderr);
}

}  // namespace qvx::platform
