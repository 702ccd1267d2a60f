#pragma once
// A window's placement in its section of the settings file: FormVersion, Flags, ShowCmd,
// PixelsPerInch, MinMaxPos, NormPos and Visible. A front end calls ReadPlacement when a persisted
// window (the main window, the Options window) is shown and applies what it returns, and
// WritePlacement when the window is closed, before the window's own keys.

#include <optional>

#include "frontend/SettingsSection.h"
#include "frontend/WindowLayout.h"

namespace qvx::frontend {

enum class TWindowState { Normal, Minimized, Maximized };

struct TStoredPlacement {
  // The outer rectangle (border included) to give the window in its normal state; nothing when
  // the stored one is not to be used (none stored, another screen resolution, an empty width).
  std::optional<TRect> normal;
  TWindowState state = TWindowState::Normal;
};

// Reads the placement keys. Nothing when the section is to be ignored as a whole (FormVersion
// below 0). `current` is the window's outer rectangle now: a NormPos edge that cannot be read
// keeps the current one. A window of fixed size (`fixedSize`) takes only the stored corner.
// `screenPixelsPerInch` is the screen's resolution now; a stored one that differs drops the
// rectangle.
std::optional<TStoredPlacement> ReadPlacement(const TSettingsSection& section, const TRect& current,
                                              bool fixedSize, int screenPixelsPerInch);

// Writes FormVersion (0), Flags (0), ShowCmd, PixelsPerInch, MinMaxPos ("-1,-1,-1,-1"), NormPos
// ("left,top,right,bottom" of `normal`) and Visible ("1" when written because the program ended
// while the window was shown). Throws ESettingsNotWritten.
void WritePlacement(TSettingsSection& section, const TRect& normal, TWindowState state,
                    int pixelsPerInch, bool visible);

}  // namespace qvx::frontend
