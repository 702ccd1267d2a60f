/*
 * Moves a window's placement between the Windows placement calls and the front end's stored form.
 * The stored rectangle is rcNormalPosition, so a minimized or maximized window still keeps its
 * restore size.
 */
#include "winui/WindowPlacement.h"

#include "frontend/WindowPlacement.h"
#include "winui/Forms.h"

namespace qvx::winui {

namespace {

frontend::TRect FromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

bool LoadWindowPlacement(HWND window, const frontend::TSettingsSection& section, bool fixedSize) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // The current placement is the starting point, so every field not stored keeps its present
  // value.
  GetWindowPlacement(window, &placement);
  const auto stored = frontend::ReadPlacement(section, FromRect(placement.rcNormalPosition),
                                              fixedSize, ScreenPixelsPerInch());
  // When the section is to be ignored, the window is left untouched.
  if (!stored) return false;
  if (stored->normal) {
    const frontend::TRect& normal = *stored->normal;
    placement.rcNormalPosition = {normal.left, normal.top, normal.right, normal.bottom};
  }
  switch (stored->state) {
    case frontend::TWindowState::Minimized:
      placement.showCmd = SW_SHOWMINIMIZED;
      break;
    case frontend::TWindowState::Maximized:
      placement.showCmd = SW_SHOWMAXIMIZED;
      break;
    case frontend::TWindowState::Normal:
      // A hidden window stays hidden, so the placement can be loaded before the window is shown.
      placement.showCmd = IsWindowVisible(window) != FALSE ? SW_SHOWNORMAL : SW_HIDE;
      break;
  }
  SetWindowPlacement(window, &placement);
  return true;
}

void SaveWindowPlacement(HWND window, frontend::TSettingsSection& section, bool visible) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  frontend::TWindowState state = frontend::TWindowState::Normal;
  if (IsIconic(window) != FALSE) state = frontend::TWindowState::Minimized;
  // Checked after IsIconic, so a maximized window is stored as Maximized.
  if (IsZoomed(window) != FALSE) state = frontend::TWindowState::Maximized;
  frontend::WritePlacement(section, FromRect(placement.rcNormalPosition), state,
                           ScreenPixelsPerInch(), visible);
}

}  // namespace qvx::winui
