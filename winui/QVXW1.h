#pragma once
// The main window "QVX32 Windows": the menu bar, the listing grid (a list view in report mode)
// with its pop-up menu. What each menu command does is decided by the front-end logic
// (frontend::TMainWindowCommands); this window draws, runs the dialogs it asks for and follows the
// progress of long work.

#include <memory>

#include "frontend/MainMenu.h"
#include "frontend/MainWindowCommands.h"
#include "winui/ListViewGrid.h"
#include "winui/ProgressWindow.h"
#include "winui/Win32.h"

namespace qvx::winui {

class TF_Memo;
class TF_Options;
class TF_About;

// The WM_COMMAND identifier of a menu item.
constexpr int MenuItemId(frontend::TMenuCommand command) {
  return 1000 + static_cast<int>(command);
}

inline constexpr int kGridId = 100;
inline constexpr const char* kMainWindowClass = "TF_QVX";

class TF_QVX final {
 public:
  // Creates the main window hidden; the messages window, Options window and About box are created
  // after it and joined by Attach.
  TF_QVX();
  ~TF_QVX();
  TF_QVX(const TF_QVX&) = delete;
  TF_QVX& operator=(const TF_QVX&) = delete;

  void Attach(TF_Memo& memo, TF_Options& options, TF_About& about);
  // Loads the window's section and shows it.
  void Show();

  HWND Handle() const { return handle_; }
  TListViewGrid& SG1() { return *grid_; }
  frontend::TMainWindowCommands& Commands() { return *commands_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateMenus();
  void OnMenu(frontend::TMenuCommand command);
  void OnResize();
  // Greys what needs an archive while there is none.
  void UpdateMenus();
  void OnClose();
  void LoadSection();
  void SaveSection();

  HWND handle_ = nullptr;
  HFONT font_;
  HMENU popupMenu1_ = nullptr;
  std::unique_ptr<TListViewGrid> grid_;
  std::unique_ptr<frontend::TMainWindowCommands> commands_;
  TProgressWindow progress_;
  TF_Memo* memo_ = nullptr;
  TF_Options* options_ = nullptr;
  TF_About* about_ = nullptr;
  int outerWidth_ = 0;  // the outer width the grid's columns were last fitted to
  bool loaded_ = false;
};

}  // namespace qvx::winui
