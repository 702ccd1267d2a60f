/*
 * Implements the listing grid on a Win32 report-style list view: grid row 0 is the column
 * headings, also kept in headings_, and grid row r > 0 is list item r − 1. Data rows are text
 * items whose cells SetCell fills; CurrentRow and SelectedRows turn item indexes back into grid
 * rows. A one-pixel-wide image list is attached only to set the height of the rows.
 */
#include "winui/ListViewGrid.h"

#include "frontend/WindowLayout.h"

namespace qvx::winui {

TListViewGrid::TListViewGrid(HWND parent, int id, HFONT font)
    : view_(CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0,
                            0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr)),
      rowHeight_(ImageList_Create(1, frontend::kGridRowHeight, ILC_COLOR, 0, 1)) {
  SendMessageA(view_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(view_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  ListView_SetImageList(view_, rowHeight_, LVSIL_SMALL);
  for (int column = 0; column < kListingColumns; ++column) {
    const auto index = static_cast<std::size_t>(column);
    headings_[index] = kListingHeadings[index];
    LVCOLUMNA added{};
    added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    added.fmt = LVCFMT_LEFT;
    added.cx = frontend::kGridColumnWidths[index];
    // headings_ keeps each heading so that Cell can read row 0 without asking the control.
    added.pszText = headings_[index].data();
    SendMessageA(view_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&added));
  }
  // The date column shows the whole date and time in the font that is there.
  HDC dc = GetDC(view_);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE date{};
  const std::string widest = frontend::kWidestListingDate;
  GetTextExtentPoint32A(dc, widest.c_str(), static_cast<int>(widest.size()), &date);
  SelectObject(dc, previous);
  ReleaseDC(view_, dc);
  // The widest date is measured in the grid's own font, then widened by DateColumnWidth.
  SetColumnWidth(frontend::kGridDateColumn, frontend::DateColumnWidth(date.cx));
  // Two grid rows: the headings and one empty data row.
  SetRowCount(2);
}

TListViewGrid::~TListViewGrid() {
  ImageList_Destroy(rowHeight_);
}

int TListViewGrid::RowCount() const {
  return ListView_GetItemCount(view_) + 1;
}

void TListViewGrid::SetRowCount(int rows) {
  // rows of 0 or 1 give no items; rows of 5 gives 4 items.
  const int items = rows > 1 ? rows - 1 : 0;
  int count = ListView_GetItemCount(view_);
  if (items == count) return;
  // Painting waits until every row is in place.
  SendMessageA(view_, WM_SETREDRAW, FALSE, 0);
  while (count > items) ListView_DeleteItem(view_, --count);
  // Reserves room for the new items before they are inserted one by one.
  if (count < items) ListView_SetItemCount(view_, items);
  // pszText takes a writable pointer, so an empty array is used rather than a literal.
  char empty[] = "";
  for (; count < items; ++count) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = count;
    item.pszText = empty;
    SendMessageA(view_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(view_, WM_SETREDRAW, TRUE, 0);
  // Redraw was off while rows changed; this repaints the list once.
  InvalidateRect(view_, nullptr, TRUE);
}

std::string TListViewGrid::Cell(int column, int row) const {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return {};
  // The headings come from headings_, not from the control.
  if (row == 0) return headings_[static_cast<std::size_t>(column)];
  std::string text(1024, '\0');
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  const auto length = SendMessageA(view_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row - 1),
                                   reinterpret_cast<LPARAM>(&item));
  // The reply is the number of characters copied; the unused part of the buffer is cut off.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void TListViewGrid::SetCell(int column, int row, const std::string& text) {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return;
  // pszText takes a writable pointer, so a copy of the text is passed.
  std::string copy = text;
  if (row == 0) {
    headings_[static_cast<std::size_t>(column)] = text;
    LVCOLUMNA heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = copy.data();
    SendMessageA(view_, LVM_SETCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&heading));
    return;
  }
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = copy.data();
  SendMessageA(view_, LVM_SETITEMTEXTA, static_cast<WPARAM>(row - 1),
               reinterpret_cast<LPARAM>(&item));
}

int TListViewGrid::ColumnWidth(int column) const {
  return ListView_GetColumnWidth(view_, column);
}

void TListViewGrid::SetColumnWidth(int column, int width) {
  ListView_SetColumnWidth(view_, column, width);
}

int TListViewGrid::CurrentRow() const {
  const int item = ListView_GetNextItem(view_, -1, LVNI_FOCUSED);
  // -1 means no item has the focus, giving 0; item 0 is grid row 1.
  return item < 0 ? 0 : item + 1;
}

std::vector<int> TListViewGrid::SelectedRows() const {
  std::vector<int> rows;
  // Walking from -1 with LVNI_SELECTED visits items in index order, so the rows come out
  // ascending.
  for (int item = ListView_GetNextItem(view_, -1, LVNI_SELECTED); item >= 0;
       item = ListView_GetNextItem(view_, item, LVNI_SELECTED)) {
    rows.push_back(item + 1);
  }
  return rows;
}

}  // namespace qvx::winui
