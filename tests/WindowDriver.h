#pragma once
// Drives the program's windows from a test in the same process, as a user would: a dialog is
// answered when it shows (a modal dialog runs its own message loop, so the answers come from a
// timer inside it), fields are set and buttons pressed by window messages.

#include <functional>
#include <string>
#include <vector>

#include "winui/Win32.h"

namespace qvx::test {

// A visible top-level window of this thread whose caption is `caption`, or null.
HWND FindShownWindow(const std::string& caption);

// Presses a button of a dialog, as a click does (the dialog receives BN_CLICKED later, from its
// own message loop).
void PressButton(HWND dialog, int id);
// The text of a control of a dialog.
std::string ControlText(HWND dialog, int id);
// Answers the system's open or save dialog with a file name (a full path) and presses its OK
// button.
void ChooseFile(HWND fileDialog, const std::string& name);
// The text a message box shows.
std::string MessageBoxText(HWND box);

// Handles the messages waiting for this thread's windows.
void PumpMessages();

// The answers a test gives, in order: each waits until a window with its caption shows, then
// acts on it. A window that does not show within 30 seconds is recorded as missed and every
// dialog of the thread is closed, so a test never hangs.
class WindowDriver {
 public:
  using Action = std::function<void(HWND window)>;

  WindowDriver();
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  void When(const std::string& caption, Action action);
  // The captions still waited for, and those missed.
  std::vector<std::string> Pending() const;
  const std::vector<std::string>& Missed() const { return missed_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Step();

  struct Answer {
    std::string caption;
    Action action;
  };
  std::vector<Answer> answers_;
  std::vector<std::string> missed_;
  UINT_PTR timer_;
  DWORD waitingSince_;
};

}  // namespace qvx::test
