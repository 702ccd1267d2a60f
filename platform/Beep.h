#pragma once
// The system's default beep, given when a command is refused.

namespace qvx::platform {

// Windows: MessageBeep(0). POSIX: a BEL on standard error when it is a terminal, nothing otherwise.
void SystemBeep();

}  // namespace qvx::platform
