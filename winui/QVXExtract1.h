#pragma once
// The Extract dialog "Extract to directory": the destination directory, typed or chosen in the
// folder browser. Modal; created by ShowExtractDialog and destroyed before it returns.

#include <string>

#include "winui/Forms.h"

namespace qvx::winui {

enum TExtractControl : int {
  kExtractDE1 = 101,       // the directory
  kExtractBrowse = 102,    // the directory box's button: the folder browser
  kExtractButton1 = IDOK,  // "&OK"
  kExtractButton2 = 103,   // "&Cancel"
};

// Runs the dialog over `owner`: the directory when left through "&OK", else empty. The directory
// box starts with the current directory; its text is not checked.
std::string ShowExtractDialog(HWND owner);

}  // namespace qvx::winui
