/*
 * Keeps a call counter and an optional armed failure for each system call kind. Arming sets the
 * failing call number relative to the calls counted so far. CountSystemCall bumps the counter on
 * each call and returns the armed error at that number, or at every later one when the fault is
 * persistent. Clearing resets all counters and faults.
 */
#include "platform/SystemCallFaults.h"

#include <array>
#include <cstddef>

namespace qvx::platform {
namespace {

constexpr std::size_t kSystemCallKinds = static_cast<std::size_t>(SystemCall::Lock) + 1;

struct FaultState {
  unsigned calls = 0;   // calls of this kind since the last clear
  unsigned failAt = 0;  // the call number that fails; 0 when nothing is armed
  bool persistent = false;
  int errorCode = 0;
};

std::array<FaultState, kSystemCallKinds> faults;

FaultState& StateOf(SystemCall call) {
  return faults[static_cast<std::size_t>(call)];
}

void Arm(SystemCall call, unsigned nth, int errorCode, bool persistent) {
  FaultState& state = StateOf(call);
  // nth counts from now: after 3 calls, nth 2 fails the 5th call.
  state.failAt = state.calls + nth;
  state.persistent = persistent;
  state.errorCode = errorCode;
}

}  // namespace

void ArmSystemCallFault(SystemCall call, unsigned nth, int errorCode) {
  Arm(call, nth, errorCode, false);
}

void ArmPersistentSystemCallFault(SystemCall call, unsigned nth, int errorCode) {
  Arm(call, nth, errorCode, true);
}

void ClearSystemCallFaults() {
  faults = {};
}

unsigned SystemCallCount(SystemCall call) {
  return StateOf(call).calls;
}

std::optional<int> CountSystemCall(SystemCall call) {
  FaultState& state = StateOf(call);
  ++state.calls;
  // failAt 0 means nothing is armed, so a fault armed with nth 0 before any call never fires.
  if (state.failAt == 0) return std::nullopt;
  if (state.calls == state.failAt || (state.persistent && state.calls > state.failAt)) {
    return state.errorCode;
  }
  return std::nullopt;
}

}  // namespace qvx::platform
