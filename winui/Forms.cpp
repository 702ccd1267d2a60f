/*
 * Provides Win32 helpers for building windows in code, and TForm, a dialog whose template has no
 * controls. ShowModal and Create both build the template with Template, copy it into DWORD-aligned
 * storage and pass `this` as the creation parameter. DialogProc stores that pointer in DWLP_USER
 * at WM_INITDIALOG, sets handle_, sizes the client area and calls OnCreate, then routes later
 * messages to OnMessage, OnCommand and OnClose. Non-modal forms are listed in NonModalForms so
 * that IsFormMessage can give them keyboard navigation from the message loop; the destructor takes
 * them out of the list and destroys them.
 */
#include "winui/Forms.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace qvx::winui {

namespace {

// The non-modal forms, for IsFormMessage.
std::vector<HWND>& NonModalForms() {
  // A function-local static: made on first use and shared by all forms.
  static std::vector<HWND> forms;
  return forms;
}

}  // namespace

HFONT MakeFont(const char* face, int pixelHeight, BYTE charset, bool bold, bool underline) {
  // A negative height asks for the character height rather than the cell height, in pixels.
  return CreateFontA(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                     underline ? TRUE : FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

HWND AddControl(HWND parent, const char* windowClass, const char* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font, DWORD exStyle) {
  HWND control = CreateWindowExA(
      exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (control != nullptr && font != nullptr) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return control;
}

HWND AddControl(HWND parent, const char* windowClass, const frontend::TControl& control,
                DWORD style, int id, HFONT font, DWORD exStyle) {
  const frontend::TPlace& place = control.place;
  // Width and height both 0 make a label sized to its text; windowClass and exStyle are then not
  // used.
  if (place.width == 0 && place.height == 0) {
    return AddLabel(parent, control.caption, place.x, place.y, font, id, style);
  }
  return AddControl(parent, windowClass, control.caption, style, place.x, place.y, place.width,
                    place.height, id, font, exStyle);
}

HWND AddLabel(HWND parent, const char* text, int x, int y, HFONT font, int id, DWORD style) {
  HDC dc = GetDC(parent);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  // The text is measured in the label's own font; the old font goes back into the DC before it is
  // released.
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::string_view(text).size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(parent, dc);
  return AddControl(parent, "STATIC", text, SS_NOPREFIX | style, x, y, size.cx, size.cy, id, font);
}

std::string WindowText(HWND window) {
  // One extra char leaves room for the terminating NUL; the copied count then trims the string.
  // Empty text gives a one-char buffer and an empty string.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetClientSize(HWND window, int width, int height) {
  RECT rect = {0, 0, width, height};
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
  // Grows the client rectangle by the frame, title bar and menu as the window's current styles
  // have them, so the client area comes out at exactly width × height.
  AdjustWindowRectEx(&rect, style, GetMenu(window) != nullptr ? TRUE : FALSE, exStyle);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnScreen(HWND window) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // With a work area 1920 wide from x = 0 and a window 600 wide, x = (1920 − 600) / 2 = 660.
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixelsPerInch;
}

void ShowError(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), "QVX32W", MB_OK | MB_ICONERROR);
}

TForm::TForm(std::string caption, DWORD style, int clientWidth, int clientHeight)
    : caption_(std::move(caption)),
      style_(style),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight) {}

TForm::~TForm() {
  // A modal form's window is ended by EndDialog and its handle_ cleared in ShowModal, so only a
  // non-modal window is destroyed here.
  if (handle_ != nullptr && !modal_) {
    std::erase(NonModalForms(), handle_);
    DestroyWindow(handle_);
  }
}

std::string TForm::Template() const {
  // DLGTEMPLATE, then the menu, class and title as words: none, the dialog class, the caption.
  DLGTEMPLATE header{};
  header.style = style_;
  // All other header fields stay zero: no controls and no size; DialogProc sets the client size.
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  const WORD noMenu = 0;
  const WORD dialogClass = 0;
  bytes.append(reinterpret_cast<const char*>(&noMenu), sizeof noMenu);
  bytes.append(reinterpret_cast<const char*>(&dialogClass), sizeof dialogClass);
  // Room for the caption's characters plus the terminator.
  std::vector<WCHAR> title(caption_.size() + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, caption_.c_str(), -1, title.data(),
                      static_cast<int>(title.size()));
  bytes.append(reinterpret_cast<const char*>(title.data()), title.size() * sizeof(WCHAR));
  return bytes;
}

INT_PTR TForm::ShowModal(HWND owner) {
  modal_ = true;
  // The template must be DWORD aligned.
  const std::string bytes = Template();
  // Rounds up to whole DWORDs: 25 bytes need 7 DWORDs (28 bytes), the extra bytes staying zero.
  std::vector<DWORD> aligned((bytes.size() + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(aligned.data()));
  const INT_PTR result = DialogBoxIndirectParamA(
      GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()), owner,
      DialogProc, reinterpret_cast<LPARAM>(this));
  // The dialog's window no longer exists when DialogBoxIndirectParamA returns.
  handle_ = nullptr;
  return result;
}

void TForm::Create(HWND owner) {
  // A second call leaves the existing window as it is.
  if (handle_ != nullptr) return;
  const std::string bytes = Template();
  std::vector<DWORD> aligned((bytes.size() + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(aligned.data()));
  CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                             reinterpret_cast<const DLGTEMPLATE*>(aligned.data()), owner,
                             DialogProc, reinterpret_cast<LPARAM>(this));
  // handle_ is set by DialogProc during WM_INITDIALOG; when creation fails it stays null and
  // nothing is listed.
  if (handle_ != nullptr) NonModalForms().push_back(handle_);
}

bool TForm::OnCommand(int /*id*/, int /*code*/, HWND /*control*/) {
  return false;
}

void TForm::OnClose() {
  if (modal_) {
    EndModal(IDCANCEL);
  } else {
    ShowWindow(handle_, SW_HIDE);
  }
}

bool TForm::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR& /*result*/) {
  return false;
}

void TForm::EndModal(INT_PTR result) {
  EndDialog(handle_, result);
}

INT_PTR CALLBACK TForm::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm* form = nullptr;
  if (message == WM_INITDIALOG) {
    form = reinterpret_cast<TForm*>(lParam);
    // Messages that come before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE below.
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    form->handle_ = window;
    SetClientSize(window, form->clientWidth_, form->clientHeight_);
    form->OnCreate();
    // TRUE lets the dialog manager give the focus to the first control that takes it.
    return TRUE;
  }
  form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, DWLP_USER));
  if (form == nullptr) return FALSE;
  INT_PTR result = 0;
  if (form->OnMessage(message, wParam, lParam, result)) {
    // A colour message takes the brush as the procedure's own result; the others take it through
    // DWLP_MSGRESULT.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return result;
    // A dialog procedure returns a message's result through DWLP_MSGRESULT; TRUE marks the message
    // handled.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (form->OnCommand(id, HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return TRUE;
      // Escape and the title bar's close button.
      if (id == IDCANCEL) {
        form->OnClose();
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      form->OnClose();
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsFormMessage(MSG& message) {
  for (HWND form : NonModalForms()) {
    // Only visible forms are asked; the first that IsDialogMessageA takes the message from stops
    // the search.
    if (IsWindowVisible(form) != FALSE && IsDialogMessageA(form, &message) != FALSE) return true;
  }
  return false;
}

}  // namespace qvx::winui
