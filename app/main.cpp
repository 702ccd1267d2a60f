// qvx32w: with arguments it runs one command on the terminal; without, it opens the main window.
// A few long options stand outside the command words, whose first word is read as a command
// letter: --help, --version, and --open FILE, which opens the main window on that archive.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/BuildVersion.h"
#include "cli/CommandMode.h"
#ifdef QVX_GUI
#include "ui/QVX32W.h"
#endif
#ifdef QVX_WINUI
#include "winui/QVX32W.h"
#endif

namespace {

constexpr const char* kOpenTakesOneName = "qvx32w: --open takes at most one archive name";
#if defined(QVX_GUI) || defined(QVX_WINUI)
constexpr const char* kOpenNeedsDisplay = "qvx32w: --open needs a display to show the main window";
#elif !defined(QVX_WINUI)
constexpr const char* kOpenNeedsWindow =
    "qvx32w: --open needs the main window, which this build does not have";
#endif

bool IsHelpWord(std::string_view word) {
  return word == "--help" || word == "-?" || word == "/?";
}

// Opens the main window, listing the archive that the word after --open names; with no word (a
// desktop entry started without a file) the window opens without an archive.
int OpenInMainWindow(const std::vector<std::string>& words, [[maybe_unused]] char** argv) {
  if (words.size() > 2) {
    std::fprintf(stderr, "%s\n", kOpenTakesOneName);
    return qvx::kExitRefused;
  }
#ifdef QVX_GUI
  if (qvx::ui::DisplayAvailable()) {
    // The toolkit sees only the program's name, so that no archive name is taken for one of its
    // own options.
    int toolkitArgc = 1;
    if (words.size() == 1) return qvx::ui::RunMainWindow(toolkitArgc, argv);
    return qvx::ui::RunMainWindow(toolkitArgc, argv, words[1]);
  }
  std::fprintf(stderr, "%s\n", kOpenNeedsDisplay);
#elif defined(QVX_WINUI)
  if (const auto status = qvx::winui::RunMainWindow(words.size() == 1 ? "" : words[1])) {
    return *status;
  }
  std::fprintf(stderr, "%s\n", kOpenNeedsDisplay);
#else
  std::fprintf(stderr, "%s\n", kOpenNeedsWindow);
#endif
  return qvx::kExitRefused;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && IsHelpWord(words[0])) {
    qvx::PrintUsage();
    return qvx::kExitSuccess;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::printf("qvx32w %s\n", qvx::kBuildVersion);
    return qvx::kExitSuccess;
  }
  if (!words.empty() && words[0] == "--open") return OpenInMainWindow(words, argv);
  if (!words.empty()) return qvx::RunCommandMode(words);
#ifdef QVX_GUI
  if (qvx::ui::DisplayAvailable()) return qvx::ui::RunMainWindow(argc, argv);
#endif
#ifdef QVX_WINUI
  if (const auto status = qvx::winui::RunMainWindow()) return *status;
#endif
  // No window can be opened: show how to use the command line instead.
  qvx::PrintUsage();
  return qvx::kExitRefused;
}
