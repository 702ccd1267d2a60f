/*
 * Runs the Extract dialog as a modal form that asks for a destination directory. OnCreate builds a
 * directory edit box with a browse button beside it, both starting at the current directory.
 * OnCommand fills the box from the folder browser, or records the box's text and an OK flag before
 * ending the modal loop. ShowExtractDialog then hands the flag and the text to
 * ExtractDialogResult.
 */
#include "winui/QVXExtract1.h"

#include "frontend/DialogResults.h"
#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "platform/NativePath.h"
#include "winui/FileDialogs.h"

namespace qvx::winui {

namespace {

class TF_Extract final : public TForm {
 public:
  TF_Extract()
      : TForm(frontend::kExtractCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
              frontend::kExtractClientSize.width, frontend::kExtractClientSize.height) {}

  // ok_ decides whether directory_ counts; it is set only by the OK button.
  std::string Result() const { return frontend::ExtractDialogResult(ok_, directory_); }

 protected:
  void OnCreate() override {
    // Not centred: the dialog opens at its own place on the screen.
    SetWindowPos(handle_, nullptr, frontend::kExtractLeft, frontend::kExtractTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    HFONT font = MakeFont("MS Sans Serif", 11);
    const frontend::TExtractDialogControls& c = frontend::kExtractDialogControls;
    // The directory box: a text box with a button at its right end for the folder browser. It
    // and the browser start in the current directory.
    browseStart_ = platform::CurrentDirectory();
    // One layout place is split in two: the edit box takes the place's width less the browse
    // button's width, and the button fills the rest at the right. With a 300-wide place and a
    // 25-wide button, the box is 275 wide at box.x and the button starts at box.x + 275.
    const frontend::TPlace& box = c.DE1.place;
    AddControl(handle_, "EDIT", browseStart_.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, box.x, box.y,
               box.width - frontend::kBrowseButtonWidth, box.height, kExtractDE1, font,
               WS_EX_CLIENTEDGE);
    AddControl(handle_, "BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON,
               box.x + box.width - frontend::kBrowseButtonWidth, box.y,
               frontend::kBrowseButtonWidth, box.height, kExtractBrowse, font);
    AddControl(handle_, "BUTTON", c.Button1, WS_TABSTOP | BS_DEFPUSHBUTTON, kExtractButton1, font);
    AddControl(handle_, "BUTTON", c.Button2, WS_TABSTOP | BS_PUSHBUTTON, kExtractButton2, font);
    SetFocus(GetDlgItem(handle_, kExtractDE1));
    // Cleared here so that only the OK button sets it.
    ok_ = false;
  }

  bool OnCommand(int id, int code, HWND /*control*/) override {
    if (code != BN_CLICKED) return false;
    switch (id) {
      case kExtractBrowse: {
        // LastDirectoryOr is given the box's starting directory as its alternative start for the
        // browser.
        const auto chosen = BrowseForFolder(handle_, frontend::LastDirectoryOr(browseStart_));
        // Cancelling the browser leaves the box's text unchanged.
        if (!chosen) return true;
        frontend::RememberFolder(*chosen);
        SetDlgItemTextA(handle_, kExtractDE1, chosen->c_str());
        return true;
      }
      case kExtractButton1:
        // The text is taken as typed; nothing checks that the directory exists.
        directory_ = WindowText(GetDlgItem(handle_, kExtractDE1));
        ok_ = true;
        EndModal(IDOK);
        return true;
      case kExtractButton2:
        // Cancel ends with ok_ false, so the directory text is ignored even if the box was filled.
        ok_ = false;
        EndModal(IDCANCEL);
        return true;
      default:
        return false;
    }
  }

 private:
  std::string browseStart_;
  std::string directory_;
  bool ok_ = false;
};

}  // namespace

std::string ShowExtractDialog(HWND owner) {
  TF_Extract F_Extract;
  F_Extract.ShowModal(owner);
  return F_Extract.Result();
}

}  // namespace qvx::winui
