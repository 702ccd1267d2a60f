#pragma once
// Program start of the window front end: the windows in their order (the main window, the
// messages window, the Options window, the About box), then the message loop until the main
// window closes.

#include <optional>
#include <string>

#include "winui/QVXAbout.h"
#include "winui/QVXOptions1.h"
#include "winui/QVXW1.h"
#include "winui/QVXWMemo1.h"

namespace qvx::winui {

// The program's windows, created hidden; the main window is shown by Run (or by whoever drives
// the windows in the same process).
class TProgramWindows {
 public:
  TProgramWindows();
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  // Shows the main window, lists the archive (a native name) when one is given, and handles
  // messages until the window closes: the exit status.
  int Run(const std::string& archive = {});

  TF_QVX F_QVX;
  TF_Memo F_Memo;
  TF_Options F_Options;
  TF_About F_About;
};

// Opens the main window, listing the archive when one is given, and runs the program until the
// window closes: the exit status. Nothing when no window can be created (Wine without a display).
// A console made for this program alone (started from the desktop, not from a command prompt) is
// let go once the window is there, so that no empty console window stays beside it.
std::optional<int> RunMainWindow(const std::string& archive = {});

}  // namespace qvx::winui
