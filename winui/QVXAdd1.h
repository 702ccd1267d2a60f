#pragma once
// The Add dialog "Add to archive": an archive name and the files to add to it. Modal; created by
// ShowAddDialog and destroyed before it returns, so every call starts empty.

#include <string>
#include <vector>

#include "winui/Forms.h"

namespace qvx::winui {

// Control identifiers, for the dialog and for whoever drives it.
enum TAddControl : int {
  kAddEdit1 = 101,         // the archive name
  kAddSpeedButton1 = 102,  // "...": the save dialog for the archive name
  kAddButton1 = 103,       // "&Add files ->": the open dialog for the files
  kAddButton4 = 104,       // "Clear"
  kAddListBox1 = 105,      // the files, one full path per line
  kAddButton2 = IDOK,      // "&OK"
  kAddButton3 = 106,       // "&Cancel"
};

// Runs the dialog over `owner`, starting with the archive name and files given (files dropped on
// the main window; both empty from the menu). The archive name as typed, then each chosen file,
// each line followed by CR LF; empty when the name (blanks removed) or the file list is empty, or
// the dialog was cancelled. The title bar's close button counts as "&OK".
std::string ShowAddDialog(HWND owner, const std::string& archive = {},
                          const std::vector<std::string>& files = {});

}  // namespace qvx::winui
