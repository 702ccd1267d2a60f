#pragma once
// Program start of the window front end.

#include <memory>
#include <optional>
#include <string>

namespace qvx::ui {

class TF_QVX;
class TF_Memo;
class TF_Options;
class TF_About;

// The program's windows, created in this order and hidden but for the main window once shown: the
// main window, the messages window, the Options window, the About box.
struct TProgramWindows {
  TProgramWindows();
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  std::unique_ptr<TF_QVX> F_QVX;
  std::unique_ptr<TF_Memo> F_Memo;
  std::unique_ptr<TF_Options> F_Options;
  std::unique_ptr<TF_About> F_About;
};

// True when the toolkit can be given a display: a platform named in QT_QPA_PLATFORM, or an X or a
// Wayland display.
bool DisplayAvailable();

// Runs the window front end until the main window closes; returns the exit status. With an archive
// name (a file name of this system) the main window opens that archive as soon as it is shown.
int RunMainWindow(int& argc, char** argv, const std::optional<std::string>& archive = std::nullopt);

}  // namespace qvx::ui
