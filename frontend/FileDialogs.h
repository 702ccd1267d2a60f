#pragma once
// What the program's file dialogs show and do, as data. A front end calls FileDialogSpec when it
// runs a file dialog and maps the fields onto its toolkit's dialog.

#include <string>
#include <vector>

namespace qvx::frontend {

enum class TFileDialog {
  OpenArchive,  // the main window's open dialog for "Open archive": starts on archives
  OpenAnyFile,  // the same dialog for "Split" and "Merge": starts on all files
  SaveArchive,  // the Add dialog's "..." button: the archive to add to
  AddFiles,     // the Add dialog's "Add files ->" button: several files at once
};

struct TFileFilter {
  std::string description;  // what the dialog shows
  std::string pattern;      // "*.*" stands for every file, with or without a dot
};

struct TFileDialogSpec {
  // A save dialog (the chosen name may be new) rather than an open dialog.
  bool save = false;
  std::vector<TFileFilter> filters;  // empty: no filter, every file shown
  int initialFilter = 0;             // index into filters
  // Added to a name typed without one (without its dot); empty for none.
  std::string defaultExtension;
  bool multiSelect = false;
  // Save dialogs: ask before a chosen file is replaced. Open dialogs: the chosen file must exist.
  bool confirmOverwrite = false;
  bool mustExist = false;
};

const TFileDialogSpec& FileDialogSpec(TFileDialog dialog);

}  // namespace qvx::frontend
