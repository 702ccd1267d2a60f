#include "winui/ProgressWindow.h"

#include <algorithm>

#include "engine/ArchiveError.h"

namespace qvx::winui {

namespace {

// A command shorter than this shows no progress window.
constexpr DWORD kShowAfterMs = 500;

}  // namespace

TProgressWindow::TProgressWindow()
    : TForm(kProgressCaption, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 360, 96) {}

void TProgressWindow::OnCreate() {
  HFONT font = MakeFont("MS Sans Serif", 11);
  AddControl(handle_, "STATIC", "", SS_NOPREFIX | SS_PATHELLIPSIS, 12, 10, 336, 16, kProgressText,
             font);
  HWND bar = AddControl(handle_, PROGRESS_CLASSA, "", 0, 12, 32, 336, 18, kProgressBar, nullptr);
  SendMessageA(bar, PBM_SETRANGE32, 0, 100);
  AddControl(handle_, "BUTTON", "Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, 273, 62, 75, 25,
             kProgressCancel, font);
}

void TProgressWindow::Start(HWND owner) {
  owner_ = owner;
  started_ = GetTickCount();
  following_ = true;
  cancelled_ = false;
}

void TProgressWindow::Report(const std::string& text, int percent) {
  if (!following_) return;
  if (!Visible() && GetTickCount() - started_ >= kShowAfterMs) {
    Create(owner_);
    CentreOnScreen(handle_);
    EnableWindow(owner_, FALSE);
    ShowWindow(handle_, SW_SHOWNORMAL);
  }
  if (Visible()) {
    SetDlgItemTextA(handle_, kProgressText, text.c_str());
    SendDlgItemMessageA(handle_, kProgressBar, PBM_SETPOS,
                        static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
  }
  // The windows handle what waits for them: painting, the Cancel button, moving and sizing.
  MSG message;
  while (!cancelled_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (message.message == WM_QUIT) {
      // The program is asked to end: the command is cancelled and the request kept for the loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      cancelled_ = true;
      break;
    }
    if (!IsFormMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (cancelled_) throw EArchiveCancelled();
}

bool TProgressWindow::OnCommand(int id, int code, HWND /*control*/) {
  if (id != kProgressCancel || code != BN_CLICKED) return false;
  cancelled_ = true;
  return true;
}

void TProgressWindow::Finish() {
  if (!following_) return;
  following_ = false;
  if (Visible()) {
    EnableWindow(owner_, TRUE);
    ShowWindow(handle_, SW_HIDE);
  }
}

}  // namespace qvx::winui
