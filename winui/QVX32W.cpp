#include "winui/QVX32W.h"

namespace qvx::winui {

namespace {

// What the windows need of the system once per process: the common controls of the list view,
// tabs, progress bar and spin buttons, and COM for the folder browser.
void InitialiseOnce() {
  static const bool initialised = [] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                     ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }();
  (void)initialised;
}

}  // namespace

TProgramWindows::TProgramWindows() {
  InitialiseOnce();
  if (F_QVX.Handle() == nullptr) return;  // no window can be had: nothing to join
  F_Memo.Create(F_QVX.Handle());
  F_Options.Create(F_QVX.Handle());
  F_About.Create(F_QVX.Handle());
  F_QVX.Attach(F_Memo, F_Options, F_About);
}

TProgramWindows::~TProgramWindows() = default;

int TProgramWindows::Run(const std::string& archive) {
  F_QVX.Show();
  if (!archive.empty()) F_QVX.Commands().OpenArchive(archive);
  MSG message;
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    if (IsFormMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

std::optional<int> RunMainWindow(const std::string& archive) {
  TProgramWindows windows;
  if (windows.F_QVX.Handle() == nullptr) return std::nullopt;
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
  return windows.Run(archive);
}

}  // namespace qvx::winui
