/*
 * Layout arithmetic for the front end's windows: listing-grid column widths, the main caption and
 * centring.
 */
#include "frontend/WindowLayout.h"

#include <algorithm>

#include "platform/NativePath.h"

namespace qvx::frontend {

int ColumnZeroWidth(int outerWidth, int column1, int column2, int column3) {
  // With widths 103, 90 and 38 and an outer width of 546, this gives 546-35-103-90-38 = 280.
  return std::max(outerWidth - kColumnZeroReserve - column1 - column2 - column3, 0);
}

int DateColumnWidth(int widestDateTextWidth) {
  // Left and right margins of a cell, as the grids draw them.
  constexpr int kCellPadding = 12;
  return std::max(kGridColumnWidths[kGridDateColumn], widestDateTextWidth + kCellPadding);
}

std::string MainCaption(std::string_view archiveWindowsForm) {
  std::string caption = kMainCaption;
  if (!archiveWindowsForm.empty()) caption += " | " + platform::ToDisplayText(archiveWindowsForm);
  return caption;
}

TRect CentredIn(const TRect& area, TSize size) {
  const int left = area.left + (area.Width() - size.width) / 2;
  // The offset is halved with integer division: an area from 0 to 1024 and a width of 546 give
  // left 239.
  const int top = area.top + (area.Height() - size.height) / 2;
  return {left, top, left + size.width, top + size.height};
}

}  // namespace qvx::frontend
