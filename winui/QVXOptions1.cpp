/*
 * Builds the tabbed Options window from the shared layout and moves option values between its
 * controls and the settings section. OnCreate creates the notebook, the page decorations from
 * kDecorations and the option controls from kPlaces, recording each window's page in pageControls_
 * so that ShowPage can show one page at a time. Values reads every control into a TOptionValues
 * and SetValues writes one back. A change such as a radio click or Reset is therefore made by
 * reading all values, changing them and writing all of them again. LoadSection runs on Show, and
 * SaveSection does nothing until a load has been attempted.
 */
#include "winui/QVXOptions1.h"

#include <exception>
#include <string>

#include "frontend/SettingsSection.h"
#include "frontend/WindowLayout.h"
#include "frontend/WindowPlacement.h"
#include "winui/WindowPlacement.h"

namespace qvx::winui {

namespace {

using frontend::TOptionControl;

// The kind decides the window class and style with which each kPlaces entry is created in
// OnCreate.
enum class TKind { Radio, Check, Edit, SpinEdit };

using TOptionsMember = const frontend::TControl frontend::TOptionsWindowControls::*;
using Controls = frontend::TOptionsWindowControls;

// A control of the Options window: its kind, its page, its place in the shared layout and the
// group box that holds it (none: placed on the page).
struct TControlPlace {
  TOptionControl control;
  TKind kind;
  int page;
  // Pointers to members of TOptionsWindowControls, read through kOptionsWindowControls with .*;
  // box is nullptr for a control placed directly on the page.
  TOptionsMember place;
  TOptionsMember box;
};

// page is the tab index that ShowPage compares with the notebook's current selection. Each entry
// with a box is offset by that box's place.
constexpr TControlPlace kPlaces[] = {
    {TOptionControl::RadioButton1, TKind::Radio, 0, &Controls::RadioButton1,
     &Controls::ExtractCommandBox},
    {TOptionControl::RadioButton2, TKind::Radio, 0, &Controls::RadioButton2,
     &Controls::ExtractCommandBox},
    {TOptionControl::Edit1, TKind::Edit, 0, &Controls::Edit1, &Controls::FilesBox},
    {TOptionControl::CheckBox1, TKind::Check, 0, &Controls::CheckBox1, nullptr},
    {TOptionControl::CheckBox3, TKind::Check, 0, &Controls::CheckBox3, &Controls::ErrorLogBox},
    {TOptionControl::Edit3, TKind::Edit, 0, &Controls::Edit3, &Controls::ErrorLogBox},
    {TOptionControl::RadioButton3, TKind::Radio, 1, &Controls::RadioButton3,
     &Controls::AddCommandBox},
    {TOptionControl::RadioButton4, TKind::Radio, 1, &Controls::RadioButton4,
     &Controls::AddCommandBox},
    {TOptionControl::RadioButton5, TKind::Radio, 1, &Controls::RadioButton5, &Controls::LevelBox},
    {TOptionControl::RadioButton6, TKind::Radio, 1, &Controls::RadioButton6, &Controls::LevelBox},
    {TOptionControl::RadioButton7, TKind::Radio, 1, &Controls::RadioButton7, &Controls::LevelBox},
    {TOptionControl::CheckBox5, TKind::Check, 1, &Controls::CheckBox5, nullptr},
    {TOptionControl::CheckBox6, TKind::Check, 1, &Controls::CheckBox6, &Controls::AttributesBox},
    {TOptionControl::CheckBox7, TKind::Check, 1, &Controls::CheckBox7, &Controls::AttributesBox},
    {TOptionControl::CheckBox8, TKind::Check, 1, &Controls::CheckBox8, &Controls::AttributesBox},
    {TOptionControl::SpinEdit1, TKind::SpinEdit, 2, &Controls::SpinEdit1, nullptr},
    {TOptionControl::CheckBox2, TKind::Check, 3, &Controls::CheckBox2, &Controls::PasswordBox},
    {TOptionControl::Edit2, TKind::Edit, 3, &Controls::Edit2, &Controls::PasswordBox},
};

// The group boxes and labels of the pages.
struct TDecoration {
  int page;
  bool groupBox;
  TOptionsMember place;
};

// Group boxes become BUTTON controls with BS_GROUPBOX and the others STATIC labels. Both kinds are
// placed relative to the pages' area and are shown and hidden with their page.
constexpr TDecoration kDecorations[] = {
    {0, true, &Controls::ExtractCommandBox}, {0, true, &Controls::FilesBox},
    {0, true, &Controls::ErrorLogBox},       {1, true, &Controls::AddCommandBox},
    {1, true, &Controls::LevelBox},          {1, true, &Controls::AttributesBox},
    {2, false, &Controls::SplitSizeLabel},   {2, false, &Controls::SplitUnitLabel},
    {3, true, &Controls::PasswordBox},
};

}  // namespace

TF_Options::TF_Options()
    : TForm(frontend::kOptionsCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
            frontend::kOptionsClientSize.width, frontend::kOptionsClientSize.height),
      font_(MakeFont("Arial", 11, EASTEUROPE_CHARSET)),
      tabFont_(MakeFont("Arial", 12, EASTEUROPE_CHARSET)) {}

void TF_Options::OnCreate() {
  CentreOnScreen(handle_);
  const Controls& layout = frontend::kOptionsWindowControls;
  const frontend::TPlace& pages = layout.TabbedNotebook1.place;
  notebook_ = AddControl(handle_, WC_TABCONTROLA, "", WS_CLIPSIBLINGS | WS_TABSTOP, pages.x,
                         pages.y, pages.width, pages.height, kOptionsTabbedNotebook1, tabFont_);
  // Tabs are inserted in order, so each tab's index equals the page number used in kPlaces and
  // kDecorations.
  for (int page = 0; page < frontend::kOptionPageCount; ++page) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    // pszText is a non-const char pointer, so the caption is copied into a local string to give it
    // a writable buffer.
    std::string caption = frontend::kOptionPageCaptions[static_cast<std::size_t>(page)];
    item.pszText = caption.data();
    SendMessageA(notebook_, TCM_INSERTITEMA, static_cast<WPARAM>(page),
                 reinterpret_cast<LPARAM>(&item));
  }
  // The pages' area inside the notebook: the controls' places are relative to it.
  RECT area = {pages.x, pages.y, pages.x + pages.width, pages.y + pages.height};
  // With FALSE, TCM_ADJUSTRECT shrinks the rectangle from the whole control to its display area
  // below the tab row.
  SendMessageA(notebook_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));

  std::vector<HWND> groupBoxes;
  for (const TDecoration& decoration : kDecorations) {
    const frontend::TControl& shown = layout.*decoration.place;
    const frontend::TPlace& at = shown.place;
    HWND control = AddControl(handle_, decoration.groupBox ? "BUTTON" : "STATIC", shown.caption,
                              decoration.groupBox ? BS_GROUPBOX | WS_CLIPSIBLINGS : SS_NOPREFIX,
                              area.left + at.x, area.top + at.y, at.width, at.height, -1, font_);
    if (decoration.groupBox) groupBoxes.push_back(control);
    // Decorations join pageControls_ so that they hide and show with their page.
    pageControls_.emplace_back(control, decoration.page);
  }
  for (const TControlPlace& place : kPlaces) {
    const int id = OptionControlId(place.control);
    // Places inside a group box are relative to it.
    const frontend::TPlace& at = (layout.*place.place).place;
    int x = area.left + at.x;
    int y = area.top + at.y;
    // A radio at (8, 16) in a box at (10, 40), with the area's top-left at (4, 26), lands at
    // (4+10+8, 26+40+16) = (22, 82).
    if (place.box != nullptr) {
      x += (layout.*place.box).place.x;
      y += (layout.*place.box).place.y;
    }
    const char* caption = frontend::OptionSetting(place.control).caption;
    HWND control = nullptr;
    switch (place.kind) {
      case TKind::Radio:
        // Selecting one clears the others of its group: done here through the option values.
        control = AddControl(handle_, "BUTTON", caption, WS_TABSTOP | BS_RADIOBUTTON, x, y,
                             at.width, at.height, id, font_);
        break;
      case TKind::Check:
        control = AddControl(handle_, "BUTTON", caption, WS_TABSTOP | BS_AUTOCHECKBOX, x, y,
                             at.width, at.height, id, font_);
        break;
      case TKind::Edit:
        control = AddControl(handle_, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, x, y, at.width,
                             at.height, id, font_, WS_EX_CLIENTEDGE);
        break;
      case TKind::SpinEdit: {
        control = AddControl(handle_, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, x, y, at.width,
                             at.height, id, font_, WS_EX_CLIENTEDGE);
        // Arrows that step the number by 1000 within the box's range; the text stays as typed
        // until the focus leaves the box.
        HWND arrows = AddControl(handle_, UPDOWN_CLASSA, "",
                                 UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                                 0, 0, 0, 0, -1, nullptr);
        // UDM_SETBUDDY binds the arrows to the edit box just made, and UDS_SETBUDDYINT lets them
        // write the number into it.
        SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
        SendMessageA(arrows, UDM_SETRANGE32, frontend::kSplitSizeMinimum,
                     frontend::kSplitSizeMaximum);
        UDACCEL step = {0, frontend::kSplitSizeStep};
        // An acceleration entry at 0 seconds applies the step from the first press onward.
        SendMessageA(arrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
        // The arrows are a window of their own, so they are listed too; otherwise they would stay
        // visible on every page.
        pageControls_.emplace_back(arrows, place.page);
        break;
      }
    }
    // controls_ is indexed by the TOptionControl value; Control() reads it back in Values and
    // SetValues.
    controls_[static_cast<std::size_t>(place.control)] = control;
    pageControls_.emplace_back(control, place.page);
  }
  // Group boxes and the notebook are drawn below the controls they hold.
  for (HWND groupBox : groupBoxes) {
    SetWindowPos(groupBox, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The notebook is moved to the bottom last, so it ends up beneath the group boxes as well.
  SetWindowPos(notebook_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  AddControl(handle_, "BUTTON", layout.Button1, WS_TABSTOP | BS_DEFPUSHBUTTON, kOptionsButton1,
             font_);
  AddControl(handle_, "BUTTON", layout.Button2, WS_TABSTOP | BS_PUSHBUTTON, kOptionsButton2, font_);
  // The built-in values.
  SetValues(frontend::TOptionValues());
}

// The notebook's setting is a page index rather than a control. Every other setting is read as a
// check state or as window text, according to its format.
frontend::TOptionValues TF_Options::Values() const {
  frontend::TOptionValues values;
  for (const frontend::TOptionSetting& setting : frontend::OptionSettings()) {
    if (setting.control == TOptionControl::TabbedNotebook1) {
      values.SetPageIndex(static_cast<int>(SendMessageA(notebook_, TCM_GETCURSEL, 0, 0)));
      continue;
    }
    HWND control = Control(setting.control);
    if (setting.format == frontend::TValueFormat::Checked) {
      // A cleared radio button clears only itself; at most one of a group is set.
      values.SetChecked(setting.control, SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else {
      values.SetText(setting.control, WindowText(control));
    }
  }
  return values;
}

// Writes every setting, then calls ShowPage because the page index may have changed.
void TF_Options::SetValues(const frontend::TOptionValues& values) {
  for (const frontend::TOptionSetting& setting : frontend::OptionSettings()) {
    if (setting.control == TOptionControl::TabbedNotebook1) {
      SendMessageA(notebook_, TCM_SETCURSEL, static_cast<WPARAM>(values.PageIndex()), 0);
      continue;
    }
    HWND control = Control(setting.control);
    if (setting.format == frontend::TValueFormat::Checked) {
      SendMessageA(control, BM_SETCHECK,
                   values.Checked(setting.control) ? BST_CHECKED : BST_UNCHECKED, 0);
    } else {
      SetWindowTextA(control, values.Text(setting.control).c_str());
    }
  }
  ShowPage();
}

void TF_Options::ShowPage() {
  // TCM_GETCURSEL returns -1 when no tab is selected; then no entry matches and every page's
  // controls are hidden.
  const int page = static_cast<int>(SendMessageA(notebook_, TCM_GETCURSEL, 0, 0));
  for (const auto& [control, controlPage] : pageControls_) {
    // SW_SHOWNA shows the controls without activating them, so switching pages does not move the
    // focus.
    ShowWindow(control, controlPage == page ? SW_SHOWNA : SW_HIDE);
  }
}

bool TF_Options::OnCommand(int id, int code, HWND /*control*/) {
  // Button1 hides the window through OnClose, which also saves the section.
  if (id == kOptionsButton1 && code == BN_CLICKED) {
    OnClose();
    return true;
  }
  if (id == kOptionsButton2 && code == BN_CLICKED) {
    // Reset is applied to the values read from the controls, and the result is written back to all
    // of them.
    frontend::TOptionValues values = Values();
    values.Reset();
    SetValues(values);
    return true;
  }
  for (const TControlPlace& place : kPlaces) {
    if (OptionControlId(place.control) != id) continue;
    // The clicked button is set in values read from the controls, and SetValues then writes the
    // whole group back.
    if (place.kind == TKind::Radio && code == BN_CLICKED) {
      frontend::TOptionValues values = Values();
      values.SetChecked(place.control, true);
      SetValues(values);
      return true;
    }
    if (place.kind == TKind::SpinEdit && code == EN_KILLFOCUS) {
      // A number typed outside the range is brought into it when the focus leaves the box.
      const int value = frontend::SplitSizeValue(WindowText(Control(place.control)));
      SetWindowTextA(Control(place.control), std::to_string(value).c_str());
      return true;
    }
  }
  return false;
}

bool TF_Options::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam, INT_PTR& result) {
  if (message != WM_NOTIFY) return false;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only the notebook's selection change is handled; other notifications get the default handling.
  if (header->hwndFrom != notebook_ || header->code != TCN_SELCHANGE) return false;
  ShowPage();
  result = 0;
  return true;
}

void TF_Options::Show() {
  // The section is read again on every Show, so the window reflects what is stored at that moment.
  LoadSection();
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
}

void TF_Options::OnClose() {
  // false records the placement as hidden, since the window is hidden next.
  SaveSection(false);
  ShowWindow(handle_, SW_HIDE);
}

void TF_Options::SaveIfShown() {
  // true records the placement as shown, and only while the window really is shown.
  if (Visible()) SaveSection(true);
}

void TF_Options::LoadSection() {
  // loaded_ is set before the try, so SaveSection may write later even when this load fails.
  loaded_ = true;
  try {
    const frontend::TSettingsSection section(frontend::kOptionsSection);
    // When no placement is loaded, the option keys are not read either and the controls keep what
    // they held.
    if (!LoadWindowPlacement(handle_, section, true)) return;
    frontend::TOptionValues values = Values();
    frontend::LoadOptionKeys(section, values);
    SetValues(values);
  } catch (const std::exception& error) {
    // Errors are shown in a message box over the window rather than leaving the message handler as
    // exceptions.
    ShowError(handle_, error.what());
  }
}

void TF_Options::SaveSection(bool visible) {
  // Before any LoadSection the controls hold the built-in values from OnCreate, which would then
  // be written to the section.
  if (!loaded_) return;
  try {
    frontend::TSettingsSection section(frontend::kOptionsSection);
    SaveWindowPlacement(handle_, section, visible);
    frontend::SaveOptionKeys(section, Values());
  } catch (const std::exception& error) {
    ShowError(handle_, error.what());
  }
}

}  // namespace qvx::winui
