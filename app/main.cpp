// qvx32w: with arguments it runs one command on the terminal; without, it opens the main window.

#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandMode.h"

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
  if (argc < 2) {
    // The window front end is not part of this build: show how to use the command line instead.
    qvx::PrintUsage();
    return qvx::kExitRefused;
  }
  return qvx::RunCommandMode(std::vector<std::string>(argv + 1, argv + argc));
}
