#pragma once
// A request from outside to stop the program (Ctrl+C, a request to terminate, the terminal or
// console going away), turned into a flag that long work looks at between its steps. The work is
// then abandoned the ordinary way, so its temporary files are removed and an archive being
// rewritten stays as it was.

namespace qvx::platform {

// From now on the first request only sets the flag; a second one ends the program at once.
void CatchInterrupts();

// Whether a request has come since CatchInterrupts.
bool InterruptRequested();

// Ends the program as the request would have ended it had it not been caught, so the caller sees
// the usual status of an interrupted program.
[[noreturn]] void EndAsInterrupted();

}  // namespace qvx::platform
