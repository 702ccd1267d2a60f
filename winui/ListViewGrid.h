#pragma once
// The listing grid on a list view in report mode: row 0 is the header, rows 1 onward the items.
// The column widths and the row height of the main window's layout (the date column wider when
// the font needs it for a whole date and time), grid lines, whole-row selection of one row or a
// range; the cells cannot be edited.

#include <array>
#include <string>
#include <vector>

#include "engine/ListingGrid.h"
#include "winui/Win32.h"

namespace qvx::winui {

class TListViewGrid final : public ListingGrid {
 public:
  // Creates the list view as a child of `parent` with the headings and one empty data row.
  TListViewGrid(HWND parent, int id, HFONT font);
  ~TListViewGrid() override;
  TListViewGrid(const TListViewGrid&) = delete;
  TListViewGrid& operator=(const TListViewGrid&) = delete;

  int RowCount() const override;
  void SetRowCount(int rows) override;
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

  HWND Handle() const { return view_; }
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // The row holding the focus (0 when no data row has it).
  int CurrentRow() const;
  // The selected data rows, top to bottom.
  std::vector<int> SelectedRows() const;

 private:
  HWND view_;
  HIMAGELIST rowHeight_;  // an empty image list whose height sets the rows' height
  std::array<std::string, kListingColumns> headings_;
};

}  // namespace qvx::winui
