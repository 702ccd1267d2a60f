#include "winui/QVXAbout.h"

#include "frontend/WindowLayout.h"
#include "winui/Resources.h"

namespace qvx::winui {

namespace {

constexpr const char* kAuthorLine = "the QVX32W authors";
constexpr const char* kMailAddress = "qvx32w@example.org";
constexpr COLORREF kNavy = RGB(0, 0, 128);

// Hands the label's text to the shell's "Open" verb, as a mail link when it holds an address.
// Nothing is reported when the shell cannot open it.
void OpenLink(HWND owner, const std::string& text) {
  const std::string link =
      text.find('@') != std::string::npos ? std::string("MailTo:") + text : text;
  ShellExecuteA(owner, "Open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

TF_About::TF_About()
    : TForm(frontend::kAboutCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            frontend::kAboutClientSize.width, frontend::kAboutClientSize.height),
      font_(MakeFont("MS Sans Serif", 11)),
      title_(MakeFont("Arial", 13, DEFAULT_CHARSET, true)),
      link_(MakeFont("MS Sans Serif", 11, DEFAULT_CHARSET, false, true)) {}

void TF_About::OnCreate() {
  CentreOnScreen(handle_);
  HWND image =
      AddControl(handle_, "STATIC", "", SS_ICON | SS_CENTERIMAGE, 4, 4, 41, 53, -1, nullptr);
  SendMessageA(image, STM_SETICON,
               reinterpret_cast<WPARAM>(
                   LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(QVX_PROGRAM_ICON))),
               0);
  AddControl(handle_, "STATIC", "QVX32W   (QVX32) ", SS_NOPREFIX, 56, 4, 115, 16, -1, title_);
  AddLabel(handle_, "version 8.10.2001", 64, 24, font_);
  AddLabel(handle_, kAuthorLine, 68, 44, font_);
  AddLabel(handle_, "mailto:", 16, 64, font_);
  label4_ = AddLabel(handle_, kMailAddress, 56, 64, link_, kAboutLabel4, SS_NOTIFY);
  AddControl(handle_, "BUTTON", "&OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 88, 75, 21, kAboutButton1,
             font_);
}

bool TF_About::OnCommand(int id, int code, HWND /*control*/) {
  if (id == kAboutLabel4 && code == STN_CLICKED) {
    OpenLink(handle_, WindowText(label4_));
    return true;
  }
  if (id == kAboutButton1 && code == BN_CLICKED) {
    OnClose();
    return true;
  }
  return false;
}

bool TF_About::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) != label4_) return false;
      SetTextColor(reinterpret_cast<HDC>(wParam), kNavy);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    case WM_SETCURSOR:
      // The mail link shows the hand, as a link does.
      if (reinterpret_cast<HWND>(wParam) != label4_) return false;
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
      result = TRUE;
      return true;
    default:
      return false;
  }
}

}  // namespace qvx::winui
