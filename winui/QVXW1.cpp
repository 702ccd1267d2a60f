/*
 * The main window: its class is registered once, the top-level window is created hidden with this
 * object as its creation parameter, and the static WindowProc passes every message to the member
 * Handle. Attach must follow construction: it builds the command logic over the grid made during
 * WM_CREATE and fills that logic's services with lambdas that run dialogs, message boxes and
 * caption changes on this window. Menu commands, the Delete key and dropped files are refused
 * while the commands report Busy, and otherwise run between progress_.Start and Finish. The
 * settings section is read on the first Show and written on close only if it was read.
 */
#include "winui/QVXW1.h"

#include <exception>
#include <string>
#include <vector>

#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "platform/Beep.h"
#include "winui/FileDialogs.h"
#include "winui/Forms.h"
#include "winui/QVXAbout.h"
#include "winui/QVXAdd1.h"
#include "winui/QVXExtract1.h"
#include "winui/QVXOptions1.h"
#include "winui/QVXWMemo1.h"
#include "winui/Resources.h"
#include "winui/WindowPlacement.h"

namespace qvx::winui {

namespace {

enum TPasswordControl : int { kPasswordEdit = 101, kPasswordLabel = 102 };

// Asks for the password of an archive in a masked text box.
class TPasswordDialog final : public TForm {
 public:
  explicit TPasswordDialog(std::string archive)
      : TForm("Password", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 300, 96),
        archive_(std::move(archive)) {}

  // Any end but OK, such as Cancel or closing the box, gives nullopt; an empty password typed
  // before OK is a real result, distinct from cancelling.
  std::optional<std::string> Run(HWND owner) {
    if (ShowModal(owner) != IDOK) return std::nullopt;
    return typed_;
  }

 protected:
  void OnCreate() override {
    CentreOnScreen(handle_);
    HFONT font = MakeFont("MS Sans Serif", 11);
    // SS_PATHELLIPSIS shortens a long archive path with an ellipsis to fit the 276-pixel label,
    // and SS_NOPREFIX shows an '&' in the name as itself.
    AddControl(handle_, "STATIC", ("Password of " + archive_ + ":").c_str(),
               SS_NOPREFIX | SS_PATHELLIPSIS, 12, 10, 276, 16, kPasswordLabel, font);
    AddControl(handle_, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 12, 30, 276, 21,
               kPasswordEdit, font, WS_EX_CLIENTEDGE);
    AddControl(handle_, "BUTTON", "&OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 132, 62, 75, 25, IDOK,
               font);
    AddControl(handle_, "BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON, 213, 62, 75, 25, IDCANCEL,
               font);
    SetFocus(GetDlgItem(handle_, kPasswordEdit));
  }

  bool OnCommand(int id, int code, HWND /*control*/) override {
    // Only a click on OK is handled here; everything else, Cancel included, returns false and is
    // left to the base form.
    if (id != IDOK || code != BN_CLICKED) return false;
    typed_ = WindowText(GetDlgItem(handle_, kPasswordEdit));
    EndModal(IDOK);
    return true;
  }

 private:
  std::string archive_;
  std::string typed_;
};

// The names of the files dropped on the window.
std::vector<std::string> DroppedFiles(HDROP drop) {
  std::vector<std::string> files;
  // Index 0xFFFFFFFF asks for the number of dropped files rather than a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The first call gives the name's length without its terminator, so one more character is
    // allocated; for "C:\a.txt" that is 8, a 9-character buffer, and the resize trims it back to
    // the 8 copied characters.
    std::string name(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
    name.resize(DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size())));
    files.push_back(name);
  }
  // Releases the drop handle, so it must not be used after this.
  DragFinish(drop);
  return files;
}

void RegisterMainWindowClass(WNDPROC procedure) {
  // A static flag makes registration happen once per process, however many times the constructor
  // runs.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(QVX_PROGRAM_ICON));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassExA(&windowClass);
  registered = true;
}

}  // namespace

// handle_ is set in WM_NCCREATE and WM_CREATE builds the menus and grid, both inside
// CreateWindowExA, so font_ must already exist here. Without WS_VISIBLE the window stays hidden
// until Show.
TF_QVX::TF_QVX() : font_(MakeFont("Arial", 11, EASTEUROPE_CHARSET)) {
  RegisterMainWindowClass(WindowProc);
  const frontend::TSize size = frontend::kMainWindowSize;
  handle_ = CreateWindowExA(WS_EX_ACCEPTFILES, kMainWindowClass, frontend::kMainCaption,
                            WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, size.width,
                            size.height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
  if (handle_ == nullptr) return;
  CentreOnScreen(handle_);
  RECT window;
  GetWindowRect(handle_, &window);
  // Recording the outer width now means OnResize refits column 0 only when the width later differs
  // from this.
  outerWidth_ = window.right - window.left;
}

TF_QVX::~TF_QVX() {
  if (handle_ != nullptr) {
    // Clearing the stored pointer first sends any message that arrives during destruction to
    // DefWindowProcA instead of this half-destroyed object.
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  if (popupMenu1_ != nullptr) DestroyMenu(popupMenu1_);
}

void TF_QVX::Attach(TF_Memo& memo, TF_Options& options, TF_About& about) {
  memo_ = &memo;
  options_ = &options;
  about_ = &about;
  // Needs grid_, which WM_CREATE made in the constructor; the lambdas below capture this and read
  // options_ only when called.
  commands_ = std::make_unique<frontend::TMainWindowCommands>(memo, *grid_);
  frontend::TMainWindowServices& services = commands_->Services;
  services.ReadOptions = [this] { return options_->Values(); };
  services.ShowAddDialog = [this](const std::string& archive,
                                  const std::vector<std::string>& files) {
    return ShowAddDialog(handle_, archive, files);
  };
  services.ShowExtractDialog = [this] { return ShowExtractDialog(handle_); };
  services.RunOpenDialog = [this](const std::string& initialDir,
                                  frontend::TFileDialog dialog) -> std::optional<std::string> {
    const std::vector<std::string> chosen = RunFileDialog(handle_, dialog, initialDir);
    // No chosen file means the dialog was cancelled; when several are chosen, only the first is
    // used.
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
  };
  services.AskPassword = [this](const std::string& archive) {
    return TPasswordDialog(archive).Run(handle_);
  };
  services.Confirm = [this](const std::string& question) {
    return MessageBoxA(handle_, question.c_str(), frontend::kApplicationTitle,
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  services.Beep = platform::SystemBeep;
  services.ShowException = [this](const std::string& text) { ShowError(handle_, text); };
  services.SetCaption = [this](const std::string& caption) {
    SetWindowTextA(handle_, caption.c_str());
  };
  services.ArchiveListed = [this] { UpdateMenus(); };
  // Each engine the commands create reports its progress through the progress window.
  services.EngineCreated = [this](TZLBArchive& engine) {
    engine.OnProgress = [this](const std::string& text, int percent) {
      progress_.Report(text, percent);
    };
  };
  // Brings the menus in line with the new command logic straight away.
  UpdateMenus();
}

void TF_QVX::Show() {
  // The placement is applied while the window is still hidden; if it restores a maximized or
  // minimized state the window is already visible, and ShowWindow is skipped so that state stays.
  LoadSection();
  if (IsWindowVisible(handle_) == FALSE) ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
}

void TF_QVX::CreateMenus() {
  HMENU MainMenu1 = CreateMenu();
  HMENU submenu = nullptr;
  std::string submenuName;
  // Items with no menu name go on the bar itself. Consecutive items with the same menu name share
  // one pop-up, and a name that comes back after another gets a new one: File, File, Help, File
  // makes three pop-ups.
  for (const frontend::TMenuItem& item : frontend::kMainMenuItems) {
    const auto id = static_cast<UINT_PTR>(MenuItemId(item.command));
    if (*item.menu == '\0') {
      // An item on the bar itself, which acts when clicked.
      AppendMenuA(MainMenu1, MF_STRING, id, item.caption);
      continue;
    }
    if (submenu == nullptr || submenuName != item.menu) {
      submenu = CreatePopupMenu();
      submenuName = item.menu;
      AppendMenuA(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), item.menu);
    }
    if (item.separatorBefore) AppendMenuA(submenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(submenu, MF_STRING, id, item.caption);
  }
  SetMenu(handle_, MainMenu1);

  // The grid's context menu holds one item and is owned here, so the destructor destroys it.
  popupMenu1_ = CreatePopupMenu();
  AppendMenuA(popupMenu1_, MF_STRING,
              static_cast<UINT_PTR>(MenuItemId(frontend::kPopupMenuItem.command)),
              frontend::kPopupMenuItem.caption);
}

void TF_QVX::UpdateMenus() {
  // Before Attach there is no command logic, so both items are greyed.
  const UINT state = commands_ != nullptr && commands_->ArchiveOpen() ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(GetMenu(handle_), static_cast<UINT>(MenuItemId(frontend::TMenuCommand::Extract)),
                 MF_BYCOMMAND | state);
  EnableMenuItem(popupMenu1_, static_cast<UINT>(MenuItemId(frontend::TMenuCommand::Delete)),
                 MF_BYCOMMAND | state);
}

void TF_QVX::OnMenu(frontend::TMenuCommand command) {
  frontend::TMainWindowCommands& commands = *commands_;
  // Refuses a second command while one is still running.
  if (commands.Busy()) return;
  progress_.Start(handle_);
  switch (command) {
    case frontend::TMenuCommand::Open:
      commands.Open();
      break;
    case frontend::TMenuCommand::Extract:
      commands.Extract();
      break;
    case frontend::TMenuCommand::Add:
      commands.Add();
      break;
    case frontend::TMenuCommand::Split:
      commands.Split();
      break;
    case frontend::TMenuCommand::Merge:
      commands.Merge();
      break;
    case frontend::TMenuCommand::LastMessages:
      commands.LastMessages();
      break;
    case frontend::TMenuCommand::Exit:
      OnClose();
      break;
    case frontend::TMenuCommand::Options:
      options_->Show();
      break;
    case frontend::TMenuCommand::Help:
      commands.Help();
      break;
    case frontend::TMenuCommand::About:
      ShowWindow(about_->Handle(), SW_SHOWNORMAL);
      SetForegroundWindow(about_->Handle());
      break;
    case frontend::TMenuCommand::Delete: {
      // The selected rows, or the current one when none is selected.
      std::vector<int> rows = grid_->SelectedRows();
      // The current row is used only when it is above 0.
      if (rows.empty() && grid_->CurrentRow() > 0) rows.push_back(grid_->CurrentRow());
      std::vector<std::string> keys;
      for (int row : rows) keys.push_back(grid_->Cell(0, row));
      commands.Delete(keys);
      break;
    }
  }
  progress_.Finish();
}

void TF_QVX::OnResize() {
  RECT client;
  GetClientRect(handle_, &client);
  MoveWindow(grid_->Handle(), 0, 0, client.right, client.bottom, TRUE);
  // Column 0 takes up a change of the window's outer width.
  RECT window;
  GetWindowRect(handle_, &window);
  const int outerWidth = window.right - window.left;
  // A minimized window is ignored, and so is a change in height only; for either, the column
  // widths stay as they are.
  if (outerWidth == outerWidth_ || IsIconic(handle_) != FALSE) return;
  outerWidth_ = outerWidth;
  grid_->SetColumnWidth(0, frontend::ColumnZeroWidth(outerWidth, grid_->ColumnWidth(1),
                                                     grid_->ColumnWidth(2), grid_->ColumnWidth(3)));
}

void TF_QVX::OnClose() {
  // While work is running the close is ignored and the window stays open.
  if (commands_ != nullptr && commands_->Busy()) return;
  SaveSection();
  options_->SaveIfShown();
  // Every window is hidden, not destroyed; destruction is left to the destructors after the quit
  // message ends the loop.
  ShowWindow(options_->Handle(), SW_HIDE);
  memo_->Hide();
  if (about_->Handle() != nullptr) ShowWindow(about_->Handle(), SW_HIDE);
  ShowWindow(handle_, SW_HIDE);
  PostQuitMessage(0);
}

void TF_QVX::LoadSection() {
  if (loaded_) return;
  // Set before reading so the section is read once, even when reading throws; SaveSection then
  // writes it at close.
  loaded_ = true;
  try {
    const frontend::TSettingsSection section(frontend::kMainSection);
    // When the section is to be ignored, the command keys are not read either.
    if (!LoadWindowPlacement(handle_, section, false)) return;
    commands_->LoadKeys(section);
  } catch (const std::exception& error) {
    ShowError(handle_, error.what());
  }
}

void TF_QVX::SaveSection() {
  // A run in which the window was never shown does not overwrite the stored section.
  if (!loaded_) return;
  try {
    frontend::TSettingsSection section(frontend::kMainSection);
    SaveWindowPlacement(handle_, section, false);
    commands_->SaveKeys(section);
  } catch (const std::exception& error) {
    ShowError(handle_, error.what());
  }
}

LRESULT CALLBACK TF_QVX::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the create parameters, so the object and its handle are stored here,
  // before WM_CREATE needs them; any earlier message finds no object and goes to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TF_QVX*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->handle_ = window;
  }
  auto* form = reinterpret_cast<TF_QVX*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return form->Handle(message, wParam, lParam);
}

LRESULT TF_QVX::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateMenus();
      // The menus come before the grid; until the grid exists the handlers below test grid_ for
      // null.
      grid_ = std::make_unique<TListViewGrid>(handle_, kGridId, font_);
      return 0;
    case WM_SIZE:
      if (grid_ != nullptr) OnResize();
      return 0;
    case WM_SETFOCUS:
      if (grid_ != nullptr) SetFocus(grid_->Handle());
      return 0;
    case WM_COMMAND: {
      // A menu item: its identifier follows the order of the commands.
      const int first = MenuItemId(frontend::TMenuCommand::Open);
      const int id = LOWORD(wParam);
      // lParam 0 marks a menu item rather than a control; an identifier of 1000 + k becomes
      // command k, for the range from Open to Delete.
      if (lParam == 0 && commands_ != nullptr && id >= first &&
          id <= MenuItemId(frontend::TMenuCommand::Delete)) {
        OnMenu(static_cast<frontend::TMenuCommand>(id - first));
        return 0;
      }
      break;
    }
    case WM_CONTEXTMENU:
      if (grid_ != nullptr && reinterpret_cast<HWND>(wParam) == grid_->Handle()) {
        // The coordinates are signed, since screen positions can be negative on multiple monitors;
        // (-1, -1) marks a menu opened from the keyboard.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (at.x == -1 && at.y == -1) {
          // From the keyboard: under the grid's corner.
          at = {0, 0};
          ClientToScreen(grid_->Handle(), &at);
        }
        // The chosen item comes back to this window as a WM_COMMAND.
        TrackPopupMenu(popupMenu1_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, handle_,
                       nullptr);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      // The Delete key in the grid deletes as the pop-up menu's item does.
      const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
      // Every notification starts with NMHDR, so reading hdr is valid for any of them; wVKey is
      // read only once the code shows it is LVN_KEYDOWN.
      if (grid_ != nullptr && key->hdr.hwndFrom == grid_->Handle() &&
          key->hdr.code == LVN_KEYDOWN && key->wVKey == VK_DELETE && commands_ != nullptr &&
          commands_->ArchiveOpen()) {
        OnMenu(frontend::TMenuCommand::Delete);
        return 0;
      }
      break;
    }
    case WM_DROPFILES: {
      // The names are read, and the drop handle released, even while busy; a drop made then is
      // discarded.
      const std::vector<std::string> files = DroppedFiles(reinterpret_cast<HDROP>(wParam));
      if (commands_ != nullptr && !commands_->Busy()) {
        progress_.Start(handle_);
        commands_->Drop(files);
        progress_.Finish();
      }
      return 0;
    }
    case WM_CLOSE:
      // Returning 0 keeps DefWindowProcA from destroying the window; OnClose hides it and ends the
      // message loop instead.
      OnClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

}  // namespace qvx::winui
