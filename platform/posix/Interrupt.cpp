#include "platform/Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace qvx::platform {
namespace {

// The signal that asked to stop, 0 while none has.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordRequest(int signal) {
  requested.store(signal);
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = RecordRequest;
  sigemptyset(&action.sa_mask);
  // The handler runs once: a second signal of the kind finds the default action again.
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool InterruptRequested() {
  return requested.load() != 0;
}

void EndAsInterrupted() {
  const int signal = requested.load();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  _exit(128 + signal);
}

}  // namespace qvx::platform
