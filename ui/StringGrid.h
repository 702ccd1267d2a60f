#pragma once
// The listing grid of the main window: four columns, the heading row as the fixed top row (the
// table's header) and the data rows below it. A heading click sorts the rows by that column.

#include <QList>
#include <QTableWidget>
#include <QUrl>
#include <functional>
#include <vector>

#include "engine/ListingGrid.h"

namespace qvx::ui {

class TStringGrid final : public QTableWidget, public ListingGrid {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // Row 0 is the heading row; data rows count from 1.
  int RowCount() const override { return rowCount() + 1; }
  void SetRowCount(int rows) override;
  // A cell holds the text as written; it is shown in the native path form, a size with digit
  // grouping.
  std::string Cell(int column, int row) const override;
  void SetCell(int column, int row, const std::string& text) override;

  // The row holding the focus, in grid rows: 0 when no data row has it.
  int CurrentGridRow() const { return currentRow() + 1; }
  // The selected data rows, in grid rows, top to bottom.
  std::vector<int> SelectedGridRows() const;

  // Sorts by the column the user chose last, if any; the rows written by a listing come in the
  // archive's order.
  void SortAgain();
  // Sorts by the column, as a heading click does: a second click on the same heading reverses.
  void SortByColumn(int column);

  // Makes the files of the dragged rows; the drag carries them to where they are dropped.
  std::function<QList<QUrl>(const std::vector<int>& gridRows)> FilesForDrag;

 signals:
  // Enter or a double click on a data row.
  void RowOpened(int gridRow);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace qvx::ui
