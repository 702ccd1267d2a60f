// qvx32w: with arguments it runs one command on the terminal; without, it opens the main window.

#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandMode.h"
#ifdef QVX_GUI
#include "ui/QVX32W.h"
#endif

namespace {

bool IsHelpWord(std::string_view word) {
  return word == "--help" || word == "-?" || word == "/?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && IsHelpWord(argv[1])) {
    qvx::PrintUsage();
    return qvx::kExitSuccess;
  }
  if (argc >= 2) return qvx::RunCommandMode(std::vector<std::string>(argv + 1, argv + argc));
#ifdef QVX_GUI
  if (qvx::ui::DisplayAvailable()) return qvx::ui::RunMainWindow(argc, argv);
#endif
  // No window can be opened: show how to use the command line instead.
  qvx::PrintUsage();
  return qvx::kExitRefused;
}
