#pragma once
// Sizes, places and captions of the program's windows, and the rules that place them. A front end
// calls this to size and place each window and its controls as the program has them, to centre a
// window on the screen, and to give the listing grid's column 0 a change of the window's width.

#include <array>
#include <string>
#include <string_view>

#include "engine/ListingGrid.h"

namespace qvx::frontend {

// A rectangle as the settings file writes it: right = left + width, bottom = top + height.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};

struct TSize {
  int width = 0;
  int height = 0;
  bool operator==(const TSize&) const = default;
};

// A control's place inside its window's client area (or its group box).
struct TPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// --- Main window -----------------------------------------------------------------------------

inline constexpr const char* kMainCaption = "QVX32 Windows";
inline constexpr const char* kApplicationTitle = "QVX32W";
// The outer size of the main window when no placement is stored.
inline constexpr TSize kMainWindowSize{546, 346};
inline constexpr const char* kMainSection = "TF_QVX";
// The key of the directory in which the main window's open dialog starts.
inline constexpr const char* kOpenDialogInitialDirKey = "OpenDialog1_InitialDir";

// The listing grid: column widths, row height.
inline constexpr std::array<int, kListingColumns> kGridColumnWidths = {286, 103, 90, 38};
inline constexpr int kGridRowHeight = 20;
// The part of the window's outer width that column 0 leaves to the frame and the scroll bar.
inline constexpr int kColumnZeroReserve = 35;
// The date column, and the widest text the listing writes in it.
inline constexpr int kGridDateColumn = 1;
inline constexpr const char* kWidestListingDate = "0000-00-00 00:00:00";

// The width of column 0 for a new outer width of the main window, the other columns keeping
// theirs. A window narrower than the other columns gives 0, never a negative width.
int ColumnZeroWidth(int outerWidth, int column1, int column2, int column3);

// The width of the date column for the width the widest date text takes in the grid's font: the
// layout's width, or more when the whole date and time would not fit (a font wider than the one the
// layout was made for), with room for the cell's margins.
int DateColumnWidth(int widestDateTextWidth);

// The main window's caption: "QVX32 Windows", then " | " and the archive as shown to the user
// when one is current.
std::string MainCaption(std::string_view archiveWindowsForm);

// --- Messages window, About box, dialogs -----------------------------------------------------

inline constexpr const char* kMessagesCaption = "Execution messages";
inline constexpr TSize kMessagesWindowSize{598, 354};  // outer
// The memo's background: silver.
inline constexpr unsigned kMessagesBackgroundRgb = 0xC0C0C0;

inline constexpr const char* kAboutCaption = "About QVX32W";
inline constexpr TSize kAboutClientSize{177, 115};

inline constexpr const char* kAddCaption = "Add to archive";
inline constexpr TSize kAddClientSize{324, 263};

inline constexpr const char* kExtractCaption = "Extract to directory";
inline constexpr TSize kExtractClientSize{343, 89};
// The Extract dialog is not centred: it opens at this screen position.
inline constexpr int kExtractLeft = 392;
inline constexpr int kExtractTop = 208;

inline constexpr const char* kOptionsCaption = "Options";
inline constexpr TSize kOptionsClientSize{349, 276};

// --- Rules -----------------------------------------------------------------------------------

// The rectangle of the size centred in the area (a screen's work area).
TRect CentredIn(const TRect& area, TSize size);

}  // namespace qvx::frontend
