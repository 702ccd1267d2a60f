/*
 * Answers whether standard output or standard error is a console, and sounds the system's default
 * beep.
 */
#include "platform/Terminal.h"

#include "platform/Beep.h"
#include "platform/win32/WindowsApi.h"

namespace qvx::platform {

bool IsTerminal(StandardStream stream) {
  const HANDLE handle =
      ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void SystemBeep() {
  ::MessageBeep(0);
}

}  // namespace qvx::platform
