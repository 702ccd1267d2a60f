/*
 * Turns a dialog kind from the frontend's table into a configured QFileDialog. The spec's filters
 * become Qt name filters, and its flags choose the accept mode, the file mode and the overwrite
 * prompt. The modal run then returns the selected paths.
 */
#include "ui/FileDialog.h"

#include <QFileDialog>

#include "ui/Text.h"

namespace qvx::ui {

namespace {

// "*.*" stands for every file; Qt's pattern for that is "*", since "*.*" asks for a dot.
QString NameFilter(const frontend::TFileFilter& filter) {
  const QString pattern = filter.pattern == "*.*" ? QStringLiteral("*") : ToQString(filter.pattern);
  return ToQString(filter.description) + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

}  // namespace

QStringList RunFileDialog(QWidget* owner, frontend::TFileDialog dialog, const QString& directory) {
  const frontend::TFileDialogSpec& spec = frontend::FileDialogSpec(dialog);
  QFileDialog fileDialog(owner, QString(), directory);
  if (!spec.filters.empty()) {
    QStringList filters;
    for (const frontend::TFileFilter& filter : spec.filters) filters << NameFilter(filter);
    fileDialog.setNameFilters(filters);
    // QStringList::value gives an empty string for an index outside the list, so an out-of-range
    // initialFilter does not fail.
    fileDialog.selectNameFilter(filters.value(spec.initialFilter));
  }
  fileDialog.setDefaultSuffix(ToQString(spec.defaultExtension));
  fileDialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Multi-select takes precedence over mustExist, because several files can only be picked from
  // existing ones.
  if (spec.multiSelect) {
    fileDialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    fileDialog.setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  fileDialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
  if (fileDialog.exec() != QDialog::Accepted) return {};
  return fileDialog.selectedFiles();
}

}  // namespace qvx::ui
