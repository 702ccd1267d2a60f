#include "platform/Interrupt.h"

#include <atomic>

#include "platform/win32/WindowsApi.h"

namespace qvx::platform {
namespace {

std::atomic<bool> requested{false};

// The status a console program ends with when Ctrl+C ends it.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI RecordRequest(DWORD) {
  // The second request is left to the default handler, which ends the program.
  return requested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void CatchInterrupts() {
  ::SetConsoleCtrlHandler(RecordRequest, TRUE);
}

bool InterruptRequested() {
  return requested.load();
}

void EndAsInterrupted() {
  ::ExitProcess(kControlCExit);
}

}  // namespace qvx::platform
