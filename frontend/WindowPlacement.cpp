/*
 * Converts a window's rectangle and state to and from the placement keys, parsing NormPos into
 * four edges and mapping show-state numbers both ways. Reading falls back to the current rectangle
 * edge by edge and to the normal state. Writing sets every key each time, so when one write is
 * refused, the keys before it are already written.
 */
#include "frontend/WindowPlacement.h"

#include <array>
#include <string>

namespace qvx::frontend {

namespace {

// Show states of the placement record: 1, 5 or 9 normal; 2, 6 or 7 minimised; 3 maximised.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// The four numbers of a MinMaxPos or NormPos value, separated by commas or blanks; an unreadable
// or missing one is nothing.
std::array<std::optional<int>, 4> FourNumbers(const std::string& value) {
  std::array<std::optional<int>, 4> numbers{};
  std::size_t index = 0;
  std::size_t at = 0;
  while (index < numbers.size()) {
    // A run of commas and blanks counts as one separator, so "10, 20,,30 40" gives 10, 20, 30, 40;
    // values past the fourth are ignored and missing ones stay empty.
    at = value.find_first_not_of(", ", at);
    if (at == std::string::npos) break;
    const std::size_t end = std::min(value.find_first_of(", ", at), value.size());
    numbers[index++] = DecimalInteger(value.substr(at, end - at));
    at = end;
  }
  return numbers;
}

TWindowState StateOf(int showCmd) {
  switch (showCmd) {
    case 2:
    case 6:
    case 7:
      return TWindowState::Minimized;
    case kShowMaximized:
      return TWindowState::Maximized;
    default:
      return TWindowState::Normal;
  }
}

}  // namespace

std::optional<TStoredPlacement> ReadPlacement(const TSettingsSection& section, const TRect& current,
                                              bool fixedSize, int screenPixelsPerInch) {
  // A missing or unreadable FormVersion counts as 0, so the section is used.
  if (section.ReadInteger("FormVersion").value_or(0) < 0) return std::nullopt;

  TStoredPlacement placement;
  const auto minMaxPos = section.Read("MinMaxPos");
  const auto normPos = section.Read("NormPos");
  const auto pixelsPerInch = section.ReadInteger("PixelsPerInch");
  TRect stored = current;
  if (normPos) {
    const auto numbers = FourNumbers(*normPos);
    stored = {numbers[0].value_or(current.left), numbers[1].value_or(current.top),
              numbers[2].value_or(current.right), numbers[3].value_or(current.bottom)};
  }
  // A missing PixelsPerInch counts as a match. An unreadable one reads as 0 and drops the
  // rectangle unless the screen reports 0.
  const bool samePixels = !pixelsPerInch || *pixelsPerInch == screenPixelsPerInch;
  // When only MinMaxPos is present, stored is still the current rectangle, and that rectangle is
  // returned.
  if ((minMaxPos || normPos) && samePixels && stored.right > stored.left) {
    if (fixedSize) {
      // A current rectangle of {0,0,300,200} and NormPos "50,60,999,999" give {50,60,350,260}.
      stored = {stored.left, stored.top, stored.left + current.Width(),
                stored.top + current.Height()};
    }
    placement.normal = stored;
  }
  // A missing ShowCmd means normal; an unreadable one reads as 0, which StateOf also maps to
  // normal.
  placement.state = StateOf(section.ReadInteger("ShowCmd").value_or(kShowNormal));
  return placement;
}

void WritePlacement(TSettingsSection& section, const TRect& normal, TWindowState state,
                    int pixelsPerInch, bool visible) {
  int showCmd = kShowNormal;
  if (state == TWindowState::Minimized) showCmd = kShowMinimized;
  if (state == TWindowState::Maximized) showCmd = kShowMaximized;
  section.WriteInteger("FormVersion", 0);
  section.WriteInteger("Flags", 0);
  section.WriteInteger("ShowCmd", showCmd);
  section.WriteInteger("PixelsPerInch", pixelsPerInch);
  section.Write("MinMaxPos", "-1,-1,-1,-1");
  section.Write("NormPos", std::to_string(normal.left) + "," + std::to_string(normal.top) + "," +
                               std::to_string(normal.right) + "," + std::to_string(normal.bottom));
  section.Write("Visible", visible ? "1" : "0");
}

}  // namespace qvx::frontend
