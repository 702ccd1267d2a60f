#pragma once
// Progress of long work: a small window with the operation's text, a progress bar and a Cancel
// button, shown once a command has run for half a second. While it is shown the owner window takes
// no input, and every report lets the program's windows handle their messages, so they stay
// painted and responsive.

#include <string>

#include "winui/Forms.h"

namespace qvx::winui {

enum TProgressControl : int {
  kProgressText = 101,
  kProgressBar = 102,
  kProgressCancel = IDCANCEL,
};

inline constexpr const char* kProgressCaption = "QVX32W";

class TProgressWindow final : public TForm {
 public:
  TProgressWindow();

  // Starts following a command run for `owner`: nothing is shown yet.
  void Start(HWND owner);
  // The engine's report. Raises EArchiveCancelled when Cancel has been pressed.
  void Report(const std::string& text, int percent);
  // Ends the following: the window is hidden and the owner takes input again.
  void Finish();

 protected:
  void OnCreate() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnClose() override { cancelled_ = true; }

 private:
  HWND owner_ = nullptr;
  DWORD started_ = 0;
  bool following_ = false;
  bool cancelled_ = false;
};

}  // namespace qvx::winui
