#pragma once
// The About box: the program's icon, name, version, an author line and a mail link that the
// system shell opens. Created hidden at program start and shown non-modal on request.

#include <string>

#include "winui/Forms.h"

namespace qvx::winui {

enum TAboutControl : int {
  kAboutLabel4 = 101,    // the mail address
  kAboutButton1 = IDOK,  // "&OK"
};

class TF_About final : public TForm {
 public:
  TF_About();

 protected:
  void OnCreate() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  HFONT font_;
  HFONT title_;
  HFONT link_;
  HWND label4_ = nullptr;
};

}  // namespace qvx::winui
