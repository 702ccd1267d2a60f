/*
 * Runs the Add dialog as a modal form that holds an archive name and a list of file paths.
 * ShowAddDialog constructs the form with the starting name and files, and OnCreate copies them
 * into the edit box and the list box. The buttons then change those controls through the file
 * dialogs. Finish reads the controls back into the two fields before ending the modal loop, and
 * Result turns the fields into the returned text, so Result reflects the controls only after
 * Finish has run.
 */
#include "winui/QVXAdd1.h"

#include <vector>

#include "frontend/DialogResults.h"
#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "winui/FileDialogs.h"

namespace qvx::winui {

namespace {

class TF_Add final : public TForm {
 public:
  TF_Add(std::string archive, std::vector<std::string> files)
      : TForm(frontend::kAddCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
              frontend::kAddClientSize.width, frontend::kAddClientSize.height),
        archive_(std::move(archive)),
        files_(std::move(files)) {}

  // The formatting and the empty cases are left to AddDialogResult; this only passes on the held
  // fields.
  std::string Result() const { return frontend::AddDialogResult(archive_, files_); }

 protected:
  void OnCreate() override {
    CentreOnScreen(handle_);
    HFONT font = MakeFont("MS Sans Serif", 11);
    const frontend::TAddDialogControls& c = frontend::kAddDialogControls;
    AddControl(handle_, "STATIC", c.Label1, SS_NOPREFIX, -1, font);
    HWND edit = AddControl(handle_, "EDIT", c.Edit1, WS_TABSTOP | ES_AUTOHSCROLL, kAddEdit1, font,
                           WS_EX_CLIENTEDGE);
    SetWindowTextA(edit, archive_.c_str());
    AddControl(handle_, "BUTTON", c.SpeedButton1, WS_TABSTOP | BS_PUSHBUTTON, kAddSpeedButton1,
               font);
    AddControl(handle_, "BUTTON", c.Button1, WS_TABSTOP | BS_PUSHBUTTON, kAddButton1, font);
    AddControl(handle_, "BUTTON", c.Button4, WS_TABSTOP | BS_PUSHBUTTON, kAddButton4, font);
    HWND list =
        AddControl(handle_, "LISTBOX", c.ListBox1,
                   WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS,
                   kAddListBox1, font, WS_EX_CLIENTEDGE);
    for (const std::string& file : files_) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.c_str()));
    }
    AddControl(handle_, "BUTTON", c.Button2, WS_TABSTOP | BS_DEFPUSHBUTTON, kAddButton2, font);
    AddControl(handle_, "BUTTON", c.Button3, WS_TABSTOP | BS_PUSHBUTTON, kAddButton3, font);
    SetFocus(GetDlgItem(handle_, kAddEdit1));
  }

  bool OnCommand(int id, int code, HWND /*control*/) override {
    // Every button handled here reports BN_CLICKED; other notifications, such as the edit box's,
    // fall through to the base handling.
    if (code != BN_CLICKED) return false;
    HWND list = GetDlgItem(handle_, kAddListBox1);
    switch (id) {
      case kAddSpeedButton1: {
        const auto chosen =
            RunFileDialog(handle_, frontend::TFileDialog::SaveArchive, frontend::LastDirectory());
        // A cancelled save dialog leaves the archive name as it was.
        if (chosen.empty()) return true;
        // The first chosen path is remembered for LastDirectory, which the next file dialog is
        // given as its start.
        frontend::RememberFile(chosen.front());
        SetDlgItemTextA(handle_, kAddEdit1, chosen.front().c_str());
        return true;
      }
      case kAddButton1: {
        const auto chosen =
            RunFileDialog(handle_, frontend::TFileDialog::AddFiles, frontend::LastDirectory());
        if (!chosen.empty()) frontend::RememberFile(chosen.front());
        // The list box has no LBS_SORT, so new files are appended after those already listed.
        // Duplicates are not filtered: choosing the same file twice lists it twice.
        for (const std::string& file : chosen) {
          SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.c_str()));
        }
        return true;
      }
      case kAddButton4:
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        return true;
      case kAddButton2:
        Finish();
        return true;
      case kAddButton3:
      case IDCANCEL:  // Escape, as "&Cancel"
        // Cancel empties both the name and the list before Finish, so Result receives empty input
        // and returns empty text.
        SetDlgItemTextA(handle_, kAddEdit1, "");
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        Finish();
        return true;
      default:
        return false;
    }
  }

  // The title bar's close button keeps what the dialog holds, as "&OK" does.
  void OnClose() override { Finish(); }

 private:
  // Takes what the dialog holds and closes it.
  void Finish() {
    // The edit box is read only here, so archive_ holds the typed name only once Finish has run.
    archive_ = WindowText(GetDlgItem(handle_, kAddEdit1));
    HWND list = GetDlgItem(handle_, kAddListBox1);
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    files_.clear();
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN counts no terminating null, hence the extra byte: a 12-character path gets a
      // 13-byte buffer.
      std::vector<char> text(
          static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) +
          1);
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      files_.emplace_back(text.data());
    }
    EndModal(IDOK);
  }

  std::string archive_;
  std::vector<std::string> files_;
};

}  // namespace

// The form lives on the stack, so each call starts from the given name and files, and its windows
// go with it on return.
std::string ShowAddDialog(HWND owner, const std::string& archive,
                          const std::vector<std::string>& files) {
  TF_Add F_Add(archive, files);
  F_Add.ShowModal(owner);
  return F_Add.Result();
}

}  // namespace qvx::winui
