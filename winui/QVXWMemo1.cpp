/*
 * The messages window: a read-only multi-line edit that fills the client area and is painted with
 * a silver brush. lines_ keeps a copy of the edit's lines and lastLineStart_ the character offset
 * of the last one, so Append and ReplaceLastLine rewrite only the tail of the text by selecting it
 * and replacing the selection.
 */
#include "winui/QVXWMemo1.h"

#include "frontend/WindowLayout.h"

namespace qvx::winui {

namespace {

constexpr frontend::TSize kSize = frontend::kMessagesWindowSize;
// The layout's colour is 0xRRGGBB; Windows takes it the other way round.
constexpr COLORREF kSilver =
    RGB((frontend::kMessagesBackgroundRgb >> 16) & 0xFF,
        (frontend::kMessagesBackgroundRgb >> 8) & 0xFF, frontend::kMessagesBackgroundRgb & 0xFF);

}  // namespace

TF_Memo::TF_Memo()
    : TForm(frontend::kMessagesCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
            kSize.width, kSize.height),
      silver_(CreateSolidBrush(kSilver)) {}

TF_Memo::~TF_Memo() {
  DeleteObject(silver_);
}

void TF_Memo::OnCreate() {
  // The size is the outer one.
  SetWindowPos(handle_, nullptr, 0, 0, kSize.width, kSize.height, SWP_NOMOVE | SWP_NOZORDER);
  CentreOnScreen(handle_);
  RECT client;
  GetClientRect(handle_, &client);
  // Both scroll bars; without ES_AUTOHSCROLL long lines wrap at the right edge.
  memo_ = AddControl(
      handle_, "EDIT", "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL, 0,
      0, client.right, client.bottom, 1, MakeFont("Courier New", 11, EASTEUROPE_CHARSET));
  // No length limit beyond memory.
  SendMessageA(memo_, EM_SETLIMITTEXT, 0, 0);
}

bool TF_Memo::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, INT_PTR& result) {
  switch (message) {
    case WM_SIZE: {
      RECT client;
      GetClientRect(handle_, &client);
      MoveWindow(memo_, 0, 0, client.right, client.bottom, TRUE);
      result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:  // a read-only edit asks for its colours as a static one does
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, kSilver);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The returned brush paints the control's background, and SetBkColor the cells behind the
      // text.
      result = reinterpret_cast<INT_PTR>(silver_);
      return true;
    }
    default:
      return false;
  }
}

void TF_Memo::ReplaceFrom(int from, const std::string& text) {
  // A selection end of -1 runs the selection to the end of the text; FALSE makes the replacement
  // not undoable.
  SendMessageA(memo_, EM_SETSEL, static_cast<WPARAM>(from), -1);
  SendMessageA(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TF_Memo::Clear() {
  lines_.clear();
  lastLineStart_ = 0;
  SetWindowTextA(memo_, "");
}

void TF_Memo::Append(const std::string& line) {
  const int end = GetWindowTextLengthA(memo_);
  // A new window already counts one empty line, so its first Append also puts "\r\n" in front;
  // only after Clear does a line go in bare. Appending "de" to "abc" gives "abc\r\nde", with
  // lastLineStart_ at 5.
  if (lines_.empty()) {
    ReplaceFrom(end, line);
    lastLineStart_ = end;
  } else {
    ReplaceFrom(end, "\r\n" + line);
    lastLineStart_ = end + 2;
  }
  lines_.push_back(line);
}

void TF_Memo::ReplaceLastLine(const std::string& line) {
  if (lines_.empty()) {
    Append(line);
    return;
  }
  // Everything from the last line's start to the end is replaced: "abc\r\nde" becomes "abc\r\nf"
  // for "f".
  ReplaceFrom(lastLineStart_, line);
  lines_.back() = line;
}

void TF_Memo::Show() {
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
  UpdateWindow(handle_);
}

void TF_Memo::Hide() {
  ShowWindow(handle_, SW_HIDE);
}

}  // namespace qvx::winui
