#include "tests/WindowDriver.h"

#include <vector>

// The identifiers of the system file dialogs' controls.
#include <dlgs.h>

namespace qvx::test {

namespace {

constexpr DWORD kTimeoutMs = 30000;
// The one driver of the thread, for the timer's callback.
WindowDriver* activeDriver = nullptr;

BOOL CALLBACK CollectShown(HWND window, LPARAM found) {
  if (IsWindowVisible(window) != FALSE)
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

std::vector<HWND> ShownWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectShown, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string TextOf(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The file name box of a file dialog: a combo box in the newer dialogs (cmb13), a text box in the
// older (edt1).
HWND FileNameBox(HWND fileDialog) {
  HWND box = GetDlgItem(fileDialog, cmb13);
  return box != nullptr ? box : GetDlgItem(fileDialog, edt1);
}

}  // namespace

HWND FindShownWindow(const std::string& caption) {
  for (HWND window : ShownWindows()) {
    if (TextOf(window) == caption) return window;
  }
  return nullptr;
}

void PressButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string ControlText(HWND dialog, int id) {
  return TextOf(GetDlgItem(dialog, id));
}

void ChooseFile(HWND fileDialog, const std::string& name) {
  SetWindowTextA(FileNameBox(fileDialog), name.c_str());
  PressButton(fileDialog, IDOK);
}

std::string MessageBoxText(HWND box) {
  // The message is the static text of the box (identifier 0xFFFF).
  return ControlText(box, 0xFFFF);
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

WindowDriver::WindowDriver()
    : timer_(SetTimer(nullptr, 0, 50, Tick)), waitingSince_(GetTickCount()) {
  activeDriver = this;
}

WindowDriver::~WindowDriver() {
  KillTimer(nullptr, timer_);
  activeDriver = nullptr;
}

void WindowDriver::When(const std::string& caption, Action action) {
  if (answers_.empty()) waitingSince_ = GetTickCount();
  answers_.push_back({caption, std::move(action)});
}

std::vector<std::string> WindowDriver::Pending() const {
  std::vector<std::string> captions;
  for (const Answer& answer : answers_) captions.push_back(answer.caption);
  return captions;
}

void CALLBACK WindowDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (activeDriver != nullptr) activeDriver->Step();
}

void WindowDriver::Step() {
  if (answers_.empty()) return;
  // A window under a modal dialog of its own is disabled: it is answered once the dialog closed.
  HWND window = FindShownWindow(answers_.front().caption);
  if (window != nullptr && IsWindowEnabled(window) != FALSE) {
    // Taken off the list first: the action may start a loop of its own that ticks again.
    Action action = std::move(answers_.front().action);
    answers_.erase(answers_.begin());
    waitingSince_ = GetTickCount();
    action(window);
    return;
  }
  if (GetTickCount() - waitingSince_ < kTimeoutMs) return;
  // Nothing came: give up on every answer and close the dialogs that wait for one.
  // What showed instead, for the test's report: captions, and the text of message boxes.
  std::string shownInstead;
  for (HWND shown : ShownWindows()) {
    shownInstead += " [" + TextOf(shown) + "] " + MessageBoxText(shown);
  }
  for (const Answer& answer : answers_)
    missed_.push_back(answer.caption + "; shown:" + shownInstead);
  answers_.clear();
  for (HWND shown : ShownWindows()) {
    char windowClass[16] = {};
    GetClassNameA(shown, windowClass, sizeof windowClass);
    if (std::string(windowClass) == "#32770") PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace qvx::test
