#pragma once
// The archive file type as the file dialogs show it, made from the engine's default extension.

#include <QString>

#include "engine/ArchiveFormat.h"
#include "ui/Text.h"

namespace qvx::ui {

// "*.qvx (*.qvx)": the filter choice that shows archives.
inline QString ArchiveFilter() {
  const QString pattern = QStringLiteral("*") + ToQString(kArchiveExtension);
  return pattern + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

// "qvx": the suffix a dialog adds to a name typed without one.
inline QString ArchiveSuffix() {
  return ToQString(kArchiveExtension).mid(1);
}

}  // namespace qvx::ui
