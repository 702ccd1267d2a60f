#pragma once
// The listing grid of the main window: four columns, the heading row as the fixed top row (the
// table's header) and the data rows below it.

#include <QTableWidget>

#include "engine/ListingGrid.h"

namespace qvx::ui {

class TStringGrid final : public QTableWidget, public ListingGrid {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // Row 0 is the heading row; data rows count from 1.
  int RowCount() const override { return rowCount() + 1; }
  void SetRowCount(int rows) override;
  // A cell holds the text as written; it is shown in the native path form.
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

  // The row holding the focus, in grid rows: 0 when no data row has it.
  int CurrentGridRow() const { return currentRow() + 1; }
};

}  // namespace qvx::ui
