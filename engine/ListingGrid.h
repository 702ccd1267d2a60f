#pragma once
// The listing grid: four columns of text, a heading row 0 and data rows from 1. The list command
// fills it; the window front end, the terminal front end and the tests each provide one.

#include <array>
#include <string>
#include <vector>

namespace qvx {

inline constexpr int kListingColumns = 4;
inline constexpr std::array<const char*, kListingColumns> kListingHeadings = {
    " File name", " Date time", " Size", " [%]"};

class ListingGrid {
 public:
  virtual ~ListingGrid() = default;

  // Rows including the heading row.
  virtual int RowCount() const = 0;
  // Rows added are empty; rows beyond the new count are dropped. At least the heading row stays.
  virtual void SetRowCount(int rows) = 0;
  virtual std::string Cell(int column, int row) const = 0;
  virtual void SetCell(int column, int row, const std::string& text) = 0;

 protected:
  ListingGrid() = default;
  ListingGrid(const ListingGrid&) = default;
  ListingGrid& operator=(const ListingGrid&) = default;
};

// A listing grid kept in memory, starting with the heading row and one empty data row. Cells
// outside the grid read as empty and ignore writes, as a grid control does.
class InMemoryListingGrid final : public ListingGrid {
 public:
  InMemoryListingGrid();

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  void SetRowCount(int rows) override;
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

 private:
  std::vector<std::array<std::string, kListingColumns>> rows_;
};

}  // namespace qvx
