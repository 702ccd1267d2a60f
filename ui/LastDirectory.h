#pragma once
// The directory the user last chose a file or a folder in. Every file dialog of the run starts
// there; before the first choice each dialog keeps its own starting directory.

#include <QString>

namespace qvx::ui {

// Empty before the first choice of the run.
QString LastDirectory();
// The first of the two that is not empty.
QString LastDirectoryOr(const QString& otherwise);
// Remembers the directory of a chosen file, or a chosen folder itself.
void RememberFile(const QString& file);
void RememberFolder(const QString& folder);

}  // namespace qvx::ui
