#pragma once
// Which kind of system the program is built for. The engine and the command processor work on
// Windows-form text everywhere; the few places where a user-visible default or rule differs
// between Windows and POSIX ask this constant instead of testing the compiler's macros.

namespace qvx::platform {

#ifdef _WIN32
inline constexpr bool kWindowsSystem = true;
#else
inline constexpr bool kWindowsSystem = false;
#endif

}  // namespace qvx::platform
