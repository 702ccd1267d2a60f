#pragma once
// A window's placement in its section of the settings file, on the Windows window-placement
// calls: the stored rectangle is the window's outer one in its normal state.

#include "frontend/SettingsSection.h"
#include "winui/Win32.h"

namespace qvx::winui {

// Reads the placement and applies it to the window (only its corner when `fixedSize`). False
// when the section is to be ignored as a whole.
bool LoadWindowPlacement(HWND window, const frontend::TSettingsSection& section, bool fixedSize);
// Writes the placement keys; `visible` as the Visible key. Throws when the file refuses a key.
void SaveWindowPlacement(HWND window, frontend::TSettingsSection& section, bool visible);

}  // namespace qvx::winui
