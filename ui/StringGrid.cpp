#include "ui/StringGrid.h"

#include <QHeaderView>

#include "ui/Text.h"

namespace qvx::ui {

namespace {

constexpr int kRowHeight = 20;
constexpr std::array<int, kListingColumns> kColumnWidths = {286, 103, 90, 38};

}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(1, kListingColumns, parent) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);
  horizontalHeader()->setFont(font);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setShowGrid(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  for (int column = 0; column < kListingColumns; ++column) {
    setHorizontalHeaderItem(column, new QTableWidgetItem());
    setColumnWidth(column, kColumnWidths[static_cast<std::size_t>(column)]);
  }
}

void TStringGrid::SetRowCount(int rows) {
  setRowCount(std::max(rows, 1) - 1);
}

std::string TStringGrid::Cell(int column, int row) const {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return {};
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cell == nullptr ? std::string() : ToStdString(cell->data(Qt::UserRole).toString());
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return;
  auto* cell = new QTableWidgetItem(ForDisplay(text));
  cell->setData(Qt::UserRole, ToQString(text));
  if (row == 0) {
    setHorizontalHeaderItem(column, cell);
  } else {
    setItem(row - 1, column, cell);
  }
}

}  // namespace qvx::ui
