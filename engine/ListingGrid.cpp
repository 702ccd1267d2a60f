/*
 * Keeps the listing in memory as rows of kListingColumns texts, with row 0 holding the headings. A
 * read outside the grid gives an empty text, and a write outside it is ignored.
 */
#include "engine/ListingGrid.h"

#include <algorithm>

namespace qvx {

namespace {
bool InRange(int column, int row, int rows) {
  return column >= 0 && column < kListingColumns && row >= 0 && row < rows;
}
}  // namespace

// The grid starts with two rows: the headings and one blank row.
InMemoryListingGrid::InMemoryListingGrid() : rows_(2) {
  for (int c = 0; c < kListingColumns; ++c) {
    rows_[0][static_cast<std::size_t>(c)] = kListingHeadings[static_cast<std::size_t>(c)];
  }
}

void InMemoryListingGrid::SetRowCount(int rows) {
  // At least one row is always kept, so the headings survive; SetRowCount(0) or SetRowCount(-3)
  // both leave one row.
  rows_.resize(static_cast<std::size_t>(std::max(rows, 1)));
}

std::string InMemoryListingGrid::Cell(int column, int row) const {
  if (!InRange(column, row, RowCount())) return {};
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void InMemoryListingGrid::SetCell(int column, int row, const std::string& text) {
  if (!InRange(column, row, RowCount())) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

}  // namespace qvx
