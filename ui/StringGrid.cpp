/*
 * Implements the listing grid on a QTableWidget whose horizontal header stands for grid row 0, so
 * grid row r > 0 is table row r − 1. Each cell keeps the text as written under Qt::UserRole and
 * shows a display form: the number columns grouped by thousands, the rest through ForDisplay.
 * TGridCell compares cells by the written text, so heading clicks (SortByColumn, repeated by
 * SortAgain) order numbers by value. Enter and double click emit RowOpened with grid rows, and a
 * drag asks FilesForDrag for the URLs of the selected rows.
 */
#include "ui/StringGrid.h"

#include <QDrag>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <algorithm>
#include <array>

#include "frontend/WindowLayout.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

using frontend::kGridColumnWidths;
constexpr int kDateColumn = frontend::kGridDateColumn;
// Columns 2 and 3 are right aligned, grouped when shown and compared as integers.
constexpr int kSizeColumn = 2;
constexpr int kPercentColumn = 3;

bool IsNumberColumn(int column) {
  return column == kSizeColumn || column == kPercentColumn;
}

// A cell that sorts by its written text: numbers as numbers, the rest (dates are written year
// first) as text. Empty cells go last.
class TGridCell final : public QTableWidgetItem {
 public:
  TGridCell(const QString& shown, const QString& written, bool number) : QTableWidgetItem(shown) {
    setData(Qt::UserRole, written);
    if (number) setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  bool operator<(const QTableWidgetItem& other) const override {
    const QString mine = data(Qt::UserRole).toString();
    const QString theirs = other.data(Qt::UserRole).toString();
    // Empty cells come after filled ones: a filled cell is less than an empty one, an empty cell
    // is never less, and two empty cells count as equal.
    if (mine.isEmpty() || theirs.isEmpty()) return !mine.isEmpty() && theirs.isEmpty();
    bool myNumber = false;
    bool theirNumber = false;
    const qlonglong a = mine.toLongLong(&myNumber);
    const qlonglong b = theirs.toLongLong(&theirNumber);
    // Two integers compare by value, so "900" < "1200" here, where as text "1200" would come
    // first; any other pair compares as text.
    if (myNumber && theirNumber) return a < b;
    return mine < theirs;
  }
};

// A size as shown: digits grouped by thousands in the user's locale (by commas where the locale
// has no grouping of its own).
QString ShownNumber(const QString& written) {
  bool ok = false;
  // Text that does not parse as an integer is shown as written.
  const qlonglong value = written.toLongLong(&ok);
  if (!ok) return written;
  QLocale locale;
  // The C locale has no digit grouping; falling back to US English shows 1234567 as "1,234,567".
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  // DefaultNumberOptions leaves group separators on, so the grouping is written out.
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(value);
}

}  // namespace

// The table starts with one row, so RowCount is 2 at first: the heading and one empty data row.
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
  setDragDropMode(QAbstractItemView::DragOnly);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(frontend::kGridRowHeight);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  for (int column = 0; column < kListingColumns; ++column) {
    // Heading items exist from the start; SetCell replaces them.
    setHorizontalHeaderItem(column, new QTableWidgetItem());
    setColumnWidth(column, kGridColumnWidths[static_cast<std::size_t>(column)]);
  }
  // The date column shows the whole date and time in the font that is there.
  setColumnWidth(kDateColumn, frontend::DateColumnWidth(QFontMetrics(font).horizontalAdvance(
                                  QString::fromLatin1(frontend::kWidestListingDate))));
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TStringGrid::SortByColumn);
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { emit RowOpened(index.row() + 1); });
}

void TStringGrid::SetRowCount(int rows) {
  // N grid rows need N − 1 table rows; 0 and 1 both give no data rows.
  setRowCount(std::max(rows, 1) - 1);
}

std::string TStringGrid::Cell(int column, int row) const {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return {};
  // Returns the written text, not the shown one: a size set as "1234567" reads back as "1234567",
  // not "1,234,567".
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cell == nullptr ? std::string() : ToStdString(cell->data(Qt::UserRole).toString());
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
  if (column < 0 || column >= kListingColumns || row < 0 || row >= RowCount()) return;
  const QString written = ToQString(text);
  if (row == 0) {
    // The heading is a plain header item: it keeps the written text for Cell but takes no part in
    // sorting.
    auto* cell = new QTableWidgetItem(ForDisplay(text));
    cell->setData(Qt::UserRole, written);
    if (IsNumberColumn(column)) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, cell);
    return;
  }
  const bool number = IsNumberColumn(column);
  setItem(row - 1, column,
          new TGridCell(number ? ShownNumber(written) : ForDisplay(text), written, number));
}

std::vector<int> TStringGrid::SelectedGridRows() const {
  std::vector<int> rows;
  // With whole-row selection, selectedRows gives each selected row once but not in order, hence
  // the sort.
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TStringGrid::SortByColumn(int column) {
  // Clicking column 1 sorts ascending, again descending, a third time ascending; clicking column 2
  // after that starts it ascending.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, sortOrder_);
  sortItems(column, sortOrder_);
}

void TStringGrid::SortAgain() {
  // -1 means no heading has been clicked, so the rows keep the order they were written in.
  if (sortColumn_ >= 0) sortItems(sortColumn_, sortOrder_);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  // currentRow is -1 when no row has the focus; Enter then goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
    emit RowOpened(CurrentGridRow());
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void TStringGrid::startDrag(Qt::DropActions /*supportedActions*/) {
  const std::vector<int> rows = SelectedGridRows();
  // No drag starts without a selection, without a FilesForDrag callback, or when it makes no
  // files.
  if (rows.empty() || !FilesForDrag) return;
  const QList<QUrl> files = FilesForDrag(rows);
  if (files.isEmpty()) return;
  auto* carried = new QMimeData;
  carried->setUrls(files);
  auto* drag = new QDrag(this);
  drag->setMimeData(carried);
  // Only a copy is offered; the drag object is parented to the grid.
  drag->exec(Qt::CopyAction);
}

}  // namespace qvx::ui
