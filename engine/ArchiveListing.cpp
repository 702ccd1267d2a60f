// The listing of an archive's entries into the listing grid or the messages window.

#include <string>

#include "engine/ListingGrid.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/DateTime.h"
#include "platform/WindowsPath.h"

namespace qvx {

void TZLBArchive::ListFiles(const std::string& mask, bool withSizes, ListingGrid& grid) {
  // Two rows remain and row 1's cells are blanked, so a selection that finds nothing shows one
  // empty row under row 0.
  grid.SetRowCount(2);
  for (int column = 0; column < kListingColumns; ++column) grid.SetCell(column, 1, "");
  const int count = FileCount();
  // With sizes and at least two registry entries, the grid gets row 0 plus FileCount rows, the
  // last one blanked beforehand.
  if (withSizes && Trailer.EntryCount >= 2) {
    grid.SetRowCount(count + 1);
    for (int column = 0; column < kListingColumns; ++column) grid.SetCell(column, count, "");
  }

  int row = 0;
  for (const int index :
       SelectEntries(mask, true, std::string(platform::TrimBlanks(WithoutFiles)))) {
    const TRegistryEntry& entry = Files[static_cast<std::size_t>(index)];
    const std::string& key = entry.Key();
    // Without sizes the grid stays at two rows and each selected key becomes a line of the
    // messages window.
    if (!withSizes) {
      messages_.Append(key);
      continue;
    }
    ++row;
    grid.SetCell(0, row, key);
    grid.SetCell(1, row, platform::FormatDateTime(entry.FileDate()));
    // Column 3 below holds the packed size as a whole percentage of this size: packed 40 of 200
    // bytes gives 4000 / 200 = 20, an empty entry gives "0".
    grid.SetCell(2, row, std::to_string(entry.Size()));
    // Computed in 64 bits: PackedSize * 100 overflows 32 bits for large entries.
    grid.SetCell(3, row,
                 entry.Size() > 0
                     ? std::to_string(std::int64_t{entry.PackedSize()} * 100 / entry.Size())
                     : "0");
  }
}

}  // namespace qvx
