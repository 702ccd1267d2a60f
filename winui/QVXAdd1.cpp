#include "winui/QVXAdd1.h"

#include <vector>

#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "platform/WindowsPath.h"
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

  // The archive name as typed and the files, each line ended by CR LF; empty when either is.
  std::string Result() const {
    if (platform::TrimBlanks(archive_).empty() || files_.empty()) return {};
    std::string text = archive_ + "\r\n";
    for (const std::string& file : files_) text += file + "\r\n";
    return text;
  }

 protected:
  void OnCreate() override {
    CentreOnScreen(handle_);
    HFONT font = MakeFont("MS Sans Serif", 11);
    AddLabel(handle_, "Archive name:", 16, 17, font);
    AddControl(handle_, "EDIT", archive_.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, 92, 13, 197, 21,
               kAddEdit1, font, WS_EX_CLIENTEDGE);
    AddControl(handle_, "BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON, 292, 13, 23, 22,
               kAddSpeedButton1, font);
    AddControl(handle_, "BUTTON", "&Add files ->", WS_TABSTOP | BS_PUSHBUTTON, 12, 43, 75, 25,
               kAddButton1, font);
    AddControl(handle_, "BUTTON", "Clear", WS_TABSTOP | BS_PUSHBUTTON, 12, 72, 75, 25, kAddButton4,
               font);
    HWND list =
        AddControl(handle_, "LISTBOX", "",
                   WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS, 92,
                   42, 225, 183, kAddListBox1, font, WS_EX_CLIENTEDGE);
    for (const std::string& file : files_) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.c_str()));
    }
    AddControl(handle_, "BUTTON", "&OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 160, 232, 75, 25,
               kAddButton2, font);
    AddControl(handle_, "BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON, 240, 232, 75, 25,
               kAddButton3, font);
    SetFocus(GetDlgItem(handle_, kAddEdit1));
  }

  bool OnCommand(int id, int code, HWND /*control*/) override {
    if (code != BN_CLICKED) return false;
    HWND list = GetDlgItem(handle_, kAddListBox1);
    switch (id) {
      case kAddSpeedButton1: {
        const auto chosen =
            RunFileDialog(handle_, frontend::TFileDialog::SaveArchive, frontend::LastDirectory());
        if (chosen.empty()) return true;
        frontend::RememberFile(chosen.front());
        SetDlgItemTextA(handle_, kAddEdit1, chosen.front().c_str());
        return true;
      }
      case kAddButton1: {
        const auto chosen =
            RunFileDialog(handle_, frontend::TFileDialog::AddFiles, frontend::LastDirectory());
        if (!chosen.empty()) frontend::RememberFile(chosen.front());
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
    archive_ = WindowText(GetDlgItem(handle_, kAddEdit1));
    HWND list = GetDlgItem(handle_, kAddListBox1);
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    files_.clear();
    for (int i = 0; i < count; ++i) {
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

std::string ShowAddDialog(HWND owner, const std::string& archive,
                          const std::vector<std::string>& files) {
  TF_Add F_Add(archive, files);
  F_Add.ShowModal(owner);
  return F_Add.Result();
}

}  // namespace qvx::winui
