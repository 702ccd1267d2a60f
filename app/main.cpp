// qvx32w: with arguments it runs one command; without, it opens the main window. Until the command
// processor and the window exist, it prints the usage line and refuses everything else.

#include <cstdio>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 3;

void PrintUsage() {
  std::puts("QVX32W.exe, 8.10.2001");
  std::puts("Syntax:");
  std::puts("  QVX32W <Command> <Switchers> <Archive> [<Destianation>] [<FileName>]");
}

bool IsHelpWord(std::string_view word) {
  return word == "--help" || word == "-?" || word == "/?";
}

}  // namespace

int main(int argc, char** argv) {
  PrintUsage();
  return argc == 2 && IsHelpWord(argv[1]) ? kExitOk : kExitRefused;
}
