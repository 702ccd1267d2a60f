#pragma once
// The Options window: four pages ("Extract", "Add", "Split", "Password") of controls that stand
// for the command switches, an "O&K" and a "default" button. Non-modal, created hidden at program
// start; there is no cancel, a change takes effect at once. Each time it is shown its section of
// the settings file is loaded into the controls; each time it is closed the section is written.

#include <array>
#include <vector>

#include "frontend/OptionSettings.h"
#include "winui/Forms.h"

namespace qvx::winui {

// The identifier of the control that holds an option.
constexpr int OptionControlId(frontend::TOptionControl control) {
  return 200 + static_cast<int>(control);
}

enum TOptionsControl : int {
  kOptionsTabbedNotebook1 = 190,
  kOptionsButton1 = 191,  // "O&K"
  kOptionsButton2 = 192,  // "default"
};

class TF_Options final : public TForm {
 public:
  TF_Options();

  // What the controls hold now.
  frontend::TOptionValues Values() const;
  // Sets the controls.
  void SetValues(const frontend::TOptionValues& values);

  // Shows the window, loading its section first.
  void Show();
  // Writes the section when the window is shown at program end.
  void SaveIfShown();

 protected:
  void OnCreate() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnClose() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  // Shows the controls of the notebook's current page, hides the others.
  void ShowPage();
  void LoadSection();
  void SaveSection(bool visible);
  HWND Control(frontend::TOptionControl control) const {
    return controls_[static_cast<std::size_t>(control)];
  }

  HFONT font_;
  HFONT tabFont_;
  HWND notebook_ = nullptr;
  std::array<HWND, frontend::kOptionControlCount> controls_{};
  // Every control placed on a page, with its page.
  std::vector<std::pair<HWND, int>> pageControls_;
  bool loaded_ = false;  // the section is written only after it was loaded in this run
};

}  // namespace qvx::winui
