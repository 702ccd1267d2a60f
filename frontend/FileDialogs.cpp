#include "frontend/FileDialogs.h"

#include <string>

#include "engine/ArchiveFormat.h"

namespace qvx::frontend {

namespace {

// "*.qvx": the filter choice that shows archives.
TFileFilter ArchiveFilter() {
  // Built by appending: GCC 12 at -O3 takes "*" + string for an overlapping copy and refuses it.
  std::string pattern = "*";
  pattern += kArchiveExtension;
  return {pattern, pattern};
}

// "qvx": the extension a dialog adds to a name typed without one.
std::string ArchiveExtension() {
  return std::string(kArchiveExtension.substr(1));
}

TFileDialogSpec OpenSpec(int initialFilter) {
  TFileDialogSpec spec;
  spec.filters = {ArchiveFilter(), {"*.*", "*.*"}};
  spec.initialFilter = initialFilter;
  spec.defaultExtension = ArchiveExtension();
  return spec;
}

}  // namespace

const TFileDialogSpec& FileDialogSpec(TFileDialog dialog) {
  static const TFileDialogSpec openArchive = OpenSpec(0);
  static const TFileDialogSpec openAnyFile = OpenSpec(1);
  static const TFileDialogSpec saveArchive = [] {
    TFileDialogSpec spec;
    spec.save = true;
    spec.filters = {ArchiveFilter()};
    spec.defaultExtension = ArchiveExtension();
    return spec;
  }();
  static const TFileDialogSpec addFiles = [] {
    TFileDialogSpec spec;
    spec.multiSelect = true;
    spec.mustExist = true;
    return spec;
  }();
  switch (dialog) {
    case TFileDialog::OpenArchive:
      return openArchive;
    case TFileDialog::OpenAnyFile:
      return openAnyFile;
    case TFileDialog::SaveArchive:
      return saveArchive;
    case TFileDialog::AddFiles:
      break;
  }
  return addFiles;
}

}  // namespace qvx::frontend
