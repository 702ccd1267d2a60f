#pragma once
// Fault injection for tests. Every system call of the platform layer passes through one seam; a
// test can make the n-th call of a kind fail with a chosen error number, as if the system had
// returned it. Counting starts when a fault is armed. Not thread-safe: tests arm faults on one
// thread.
//
// Faults are given as errno values on every system (EIO, ENOSPC, EEXIST, EACCES, ENOENT...); the
// Windows layer reports each as the Windows error that the call would have returned.

#include <optional>

namespace qvx::platform {

enum class SystemCall { Open, Read, Write, Seek, Fsync, Rename, Unlink, Mkdir, Stat, Lock };

// Makes the nth (1-based) call of kind `call` from now on fail with `errorCode` (an errno value,
// e.g. ENOSPC for a full disk, EIO). Faults on different kinds may be armed together.
void ArmSystemCallFault(SystemCall call, unsigned nth, int errorCode);

// Makes every call of kind `call` from the nth on fail (a disk that stays full).
void ArmPersistentSystemCallFault(SystemCall call, unsigned nth, int errorCode);

// Disarms every fault and resets the counters.
void ClearSystemCallFaults();

// How many calls of this kind passed through the seam since the last ClearSystemCallFaults.
unsigned SystemCallCount(SystemCall call);

// The error code that IoError carries for a call failed by an injected errno value: that value on
// POSIX, the matching Windows error on Windows.
int InjectedErrorCode(int errorNumber);

// For the system-call seams: counts one call of the kind and returns the errno value of the fault
// that makes it fail, or nothing when it is to run.
std::optional<int> CountSystemCall(SystemCall call);

// Disarms every fault when it goes out of scope, so a failing test leaves no fault behind.
class SystemCallFaultScope {
 public:
  SystemCallFaultScope() { ClearSystemCallFaults(); }
  ~SystemCallFaultScope() { ClearSystemCallFaults(); }
  SystemCallFaultScope(const SystemCallFaultScope&) = delete;
  SystemCallFaultScope& operator=(const SystemCallFaultScope&) = delete;
};

}  // namespace qvx::platform
