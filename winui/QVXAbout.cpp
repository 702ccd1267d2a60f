/*
 * Builds the About box and gives its mail-address label the look and feel of a link. The
 * constructor makes the three fonts before any window exists; OnCreate then places the icon, the
 * labels and the OK button from the shared About layout. OnCommand opens the mail link through the
 * shell when the label is clicked and closes the box on OK. OnMessage colours that label and sets
 * the cursor over it.
 */
#include "winui/QVXAbout.h"

#include "frontend/AboutBox.h"
#include "frontend/FormControls.h"
#include "frontend/WindowLayout.h"
#include "winui/Resources.h"

namespace qvx::winui {

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);

}  // namespace

TF_About::TF_About()
    : TForm(frontend::kAboutCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            frontend::kAboutClientSize.width, frontend::kAboutClientSize.height),
      font_(MakeFont("MS Sans Serif", 11)),
      title_(MakeFont("Arial", 13, DEFAULT_CHARSET, true)),
      link_(MakeFont("MS Sans Serif", 11, DEFAULT_CHARSET, false, true)) {}

void TF_About::OnCreate() {
  CentreOnScreen(handle_);
  const frontend::TAboutBoxControls& c = frontend::kAboutBoxControls;
  // The image static gets the icon resource of the running executable.
  HWND image = AddControl(handle_, "STATIC", c.Image1, SS_ICON | SS_CENTERIMAGE, -1, nullptr);
  SendMessageA(image, STM_SETICON,
               reinterpret_cast<WPARAM>(
                   LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(QVX_PROGRAM_ICON))),
               0);
  AddControl(handle_, "STATIC", c.Label1, SS_NOPREFIX, -1, title_);
  AddControl(handle_, "STATIC", c.Label5, SS_NOPREFIX, -1, font_);
  AddControl(handle_, "STATIC", c.Label2, SS_NOPREFIX, -1, font_);
  AddControl(handle_, "STATIC", c.Label3, SS_NOPREFIX, -1, font_);
  // Only this label has SS_NOTIFY, so only its clicks reach OnCommand as STN_CLICKED. Its handle
  // is kept for the colour and cursor checks in OnMessage.
  label4_ = AddControl(handle_, "STATIC", c.Label4, SS_NOPREFIX | SS_NOTIFY, kAboutLabel4, link_);
  AddControl(handle_, "BUTTON", c.Button1, WS_TABSTOP | BS_DEFPUSHBUTTON, kAboutButton1, font_);
}

bool TF_About::OnCommand(int id, int code, HWND /*control*/) {
  if (id == kAboutLabel4 && code == STN_CLICKED) {
    // Nothing is reported when the shell cannot open the link.
    ShellExecuteA(handle_, "Open", frontend::MailLink(WindowText(label4_)).c_str(), nullptr,
                  nullptr, SW_SHOWNORMAL);
    return true;
  }
  if (id == kAboutButton1 && code == BN_CLICKED) {
    // OK leaves the box by the same path as the title bar's close button, through OnClose.
    OnClose();
    return true;
  }
  return false;
}

bool TF_About::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
      // Only the mail label is recoloured; other statics get the default handling because false is
      // returned.
      if (reinterpret_cast<HWND>(lParam) != label4_) return false;
      SetTextColor(reinterpret_cast<HDC>(wParam), kNavy);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // The returned brush paints the label's background in the dialog face colour. It is a system
      // colour brush, so nothing is freed.
      result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      return true;
    case WM_SETCURSOR:
      // The mail link shows the hand, as a link does.
      if (reinterpret_cast<HWND>(wParam) != label4_) return false;
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
      // Returning TRUE for WM_SETCURSOR ends the cursor handling, so the arrow does not replace
      // the hand.
      result = TRUE;
      return true;
    default:
      return false;
  }
}

}  // namespace qvx::winui
