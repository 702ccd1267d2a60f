#pragma once
// Whether the program's standard streams are attached to a terminal: progress and the beep are
// shown only there.

namespace qvx::platform {

enum class StandardStream { Output, Error };

bool IsTerminal(StandardStream stream);

}  // namespace qvx::platform
