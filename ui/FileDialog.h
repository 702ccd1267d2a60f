#pragma once
// The program's file dialogs on Qt's file dialog, as frontend/FileDialogs.h describes them.

#include <QString>
#include <QStringList>
#include <QWidget>

#include "frontend/FileDialogs.h"

namespace qvx::ui {

// Runs the dialog modally, starting in the directory: the chosen names (full paths), none when
// cancelled.
QStringList RunFileDialog(QWidget* owner, frontend::TFileDialog dialog, const QString& directory);

}  // namespace qvx::ui
