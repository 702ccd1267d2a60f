#pragma once
// Building blocks of the windows: fonts, child controls placed in pixels, window text, and TForm,
// a window built in code on an empty dialog template, shown modal or non-modal.

#include <string>

#include "frontend/FormControls.h"
#include "winui/Win32.h"

namespace qvx::winui {

// A font of the given face and height in pixels (11 pixels: 8 points on a 96 dpi screen). Fonts
// live until the program ends.
HFONT MakeFont(const char* face, int pixelHeight, BYTE charset = DEFAULT_CHARSET, bool bold = false,
               bool underline = false);

// A child control at x, y (pixels, in the parent's client area), visible, in the given font.
HWND AddControl(HWND parent, const char* windowClass, const char* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font, DWORD exStyle = 0);

// A child control at its place in the shared layout, with the layout's caption (or `text`). A
// place of no size gives a label its text's size.
HWND AddControl(HWND parent, const char* windowClass, const frontend::TControl& control,
                DWORD style, int id, HFONT font, DWORD exStyle = 0);

// A static text at x, y, as large as its text in the font.
HWND AddLabel(HWND parent, const char* text, int x, int y, HFONT font, int id = -1,
              DWORD style = 0);

std::string WindowText(HWND window);

// Gives the window the client size, keeping its position.
void SetClientSize(HWND window, int width, int height);
// Places the window in the middle of the work area of the screen.
void CentreOnScreen(HWND window);

// The screen's pixels per inch.
int ScreenPixelsPerInch();

// Shows the text of an error that ended an operation; the program goes on.
void ShowError(HWND owner, const std::string& text);

// A window built in code: an empty dialog of the given style whose controls the subclass creates
// in OnCreate, in pixels. The dialog manager gives it keyboard navigation, a default button and
// Escape; a non-modal form takes part in the message loop through IsFormMessage.
class TForm {
 public:
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Runs the form modally over `owner` until EndModal; its result.
  INT_PTR ShowModal(HWND owner);
  // Creates the form hidden (once), for Show and Hide.
  void Create(HWND owner);
  HWND Handle() const { return handle_; }
  bool Visible() const { return handle_ != nullptr && IsWindowVisible(handle_) != FALSE; }

 protected:
  TForm(std::string caption, DWORD style, int clientWidth, int clientHeight);

  // Creates the controls; the form already has its client size.
  virtual void OnCreate() = 0;
  // A WM_COMMAND from a control or a menu; true when handled.
  virtual bool OnCommand(int id, int code, HWND control);
  // The close button of the title bar (and Escape): by default ends a modal form with IDCANCEL
  // and hides a non-modal one.
  virtual void OnClose();
  // Any other message; true with `result` set when handled.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

  void EndModal(INT_PTR result);

  HWND handle_ = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The in-memory template: style, no controls, no font (the controls set their own).
  std::string Template() const;

  std::string caption_;
  DWORD style_;
  int clientWidth_;
  int clientHeight_;
  bool modal_ = false;
};

// Gives a message to the non-modal form it belongs to, for keyboard navigation; true when taken.
bool IsFormMessage(MSG& message);

}  // namespace qvx::winui
