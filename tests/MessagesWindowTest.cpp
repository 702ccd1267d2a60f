/*
 * These tests check the in-memory messages window and listing grid. The window keeps its lines
 * when hidden and can replace its last line in place for progress text. The grid keeps a heading
 * row, ignores cells outside its size, and drops the contents of rows removed by shrinking.
 */
#include <gtest/gtest.h>

#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"

namespace qvx {
namespace {

TEST(InMemoryMessagesWindow, StartsWithOneEmptyLineAndKeepsLinesWhenHidden) {
  InMemoryMessagesWindow window;
  EXPECT_EQ(window.lines(), std::vector<std::string>{""});
  EXPECT_FALSE(window.visible());

  window.Clear();
  EXPECT_EQ(window.LineCount(), 0);
  EXPECT_EQ(window.LastLine(), "");
  // After Clear there are no lines at all, so ReplaceLastLine adds one instead of doing nothing.
  window.ReplaceLastLine("first");  // no line yet: it becomes the only one
  window.Append("Adding a.txt");
  window.ReplaceLastLine(window.LastLine() + " ..... 43%");
  EXPECT_EQ(window.lines(), (std::vector<std::string>{"first", "Adding a.txt ..... 43%"}));

  window.Show();
  // Show called twice is harmless; a single Hide still hides the window.
  window.Show();
  EXPECT_TRUE(window.visible());
  window.Hide();
  EXPECT_FALSE(window.visible());
  EXPECT_EQ(window.LineCount(), 2);
}

TEST(InMemoryListingGrid, HeadingRowAndBounds) {
  InMemoryListingGrid grid;
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(0, 0), " File name");
  EXPECT_EQ(grid.Cell(1, 0), " Date time");
  EXPECT_EQ(grid.Cell(2, 0), " Size");
  EXPECT_EQ(grid.Cell(3, 0), " [%]");

  grid.SetRowCount(4);
  grid.SetCell(0, 3, "\\dir\\a.txt");
  // Writes outside the column and row counts are dropped without error, and reading such a cell
  // gives an empty text.
  grid.SetCell(4, 1, "ignored");  // no fifth column
  grid.SetCell(0, 4, "ignored");  // no fifth row
  EXPECT_EQ(grid.Cell(0, 3), "\\dir\\a.txt");
  EXPECT_EQ(grid.Cell(4, 1), "");

  grid.SetRowCount(2);
  grid.SetRowCount(4);
  // Row 0 is the heading, so a count of 0 is raised to 1 and the headings remain.
  EXPECT_EQ(grid.Cell(0, 3), "") << "rows dropped and added again come back empty";
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 1) << "the heading row stays";
  EXPECT_EQ(grid.Cell(0, 0), " File name");
}

}  // namespace
}  // namespace qvx
