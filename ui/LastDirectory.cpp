/*
 * Keeps one directory for the whole run in a function-local static. Empty names are ignored, so a
 * cancelled dialog never clears it.
 */
#include "ui/LastDirectory.h"

#include <QFileInfo>

namespace qvx::ui {

namespace {

QString& Last() {
  static QString directory;
  return directory;
}

}  // namespace

QString LastDirectory() {
  return Last();
}

QString LastDirectoryOr(const QString& otherwise) {
  return Last().isEmpty() ? otherwise : Last();
}

void RememberFile(const QString& file) {
  if (!file.isEmpty()) Last() = QFileInfo(file).absolutePath();
}

void RememberFolder(const QString& folder) {
  if (!folder.isEmpty()) Last() = QFileInfo(folder).absoluteFilePath();
}

}  // namespace qvx::ui
