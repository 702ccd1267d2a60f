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

enum class TKind { Radio, Check, Edit, SpinEdit };

// Where a control of the Options window sits: its page, its place on the page (pixels), its
// caption.
struct TControlPlace {
  TOptionControl control;
  TKind kind;
  int page;
  int x, y, width, height;
  const char* caption;
};

constexpr TControlPlace kPlaces[] = {
    {TOptionControl::RadioButton1, TKind::Radio, 0, 12, 26, 160, 20, "extract withouth path (&e)"},
    {TOptionControl::RadioButton2, TKind::Radio, 0, 12, 50, 160, 20, "extract with path (&x)"},
    {TOptionControl::Edit1, TKind::Edit, 0, 12, 102, 157, 21, ""},
    {TOptionControl::CheckBox1, TKind::Check, 0, 12, 152, 280, 20,
     "refresh only same or older files (-&o)"},
    {TOptionControl::CheckBox3, TKind::Check, 0, 200, 74, 130, 18, "Use error log file (-t)"},
    {TOptionControl::Edit3, TKind::Edit, 0, 200, 102, 125, 21, ""},
    {TOptionControl::RadioButton3, TKind::Radio, 1, 16, 26, 148, 20, "add with paths (&a)"},
    {TOptionControl::RadioButton4, TKind::Radio, 1, 16, 50, 148, 20, "add without paths (&b)"},
    {TOptionControl::RadioButton5, TKind::Radio, 1, 16, 102, 148, 20, "maximum compress (-&m)"},
    {TOptionControl::RadioButton6, TKind::Radio, 1, 16, 124, 148, 20, "default compress"},
    {TOptionControl::RadioButton7, TKind::Radio, 1, 16, 146, 148, 20, "fastest compress (-&f)"},
    {TOptionControl::CheckBox5, TKind::Check, 1, 14, 181, 280, 20,
     "refresh only same or older files (-&o)"},
    {TOptionControl::CheckBox6, TKind::Check, 1, 201, 102, 125, 20, "hidden (-&h)"},
    {TOptionControl::CheckBox7, TKind::Check, 1, 201, 124, 125, 20, "system (-&s)"},
    {TOptionControl::CheckBox8, TKind::Check, 1, 201, 146, 125, 20, "read only (-&r)"},
    {TOptionControl::SpinEdit1, TKind::SpinEdit, 2, 100, 28, 97, 23, ""},
    {TOptionControl::CheckBox2, TKind::Check, 3, 140, 10, 125, 18, "Use password (-p)"},
    {TOptionControl::Edit2, TKind::Edit, 3, 140, 36, 125, 21, ""},
};

// Group boxes and labels of the pages: page, place, caption.
struct TDecoration {
  int page;
  bool groupBox;
  int x, y, width, height;
  const char* caption;
};

constexpr TDecoration kDecorations[] = {
    {0, true, 4, 8, 173, 69, "Command"},
    {0, true, 4, 84, 173, 49, "Files "},
    {0, true, 192, 76, 141, 57, ""},
    {1, true, 8, 8, 161, 69, "Command"},
    {1, true, 8, 84, 161, 87, "Compress level"},
    {1, true, 193, 84, 141, 89, " Without files attr"},
    {2, false, 16, 31, 82, 17, "Split file size"},
    {2, false, 204, 31, 80, 17, "bytes  (-@)"},
    {3, true, 132, 12, 141, 53, ""},
};

}  // namespace

TF_Options::TF_Options()
    : TForm(frontend::kOptionsCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
            frontend::kOptionsClientSize.width, frontend::kOptionsClientSize.height),
      font_(MakeFont("Arial", 11, EASTEUROPE_CHARSET)),
      tabFont_(MakeFont("Arial", 12, EASTEUROPE_CHARSET)) {}

void TF_Options::OnCreate() {
  CentreOnScreen(handle_);
  notebook_ =
      AddControl(handle_, WC_TABCONTROLA, "", WS_CLIPSIBLINGS | WS_TABSTOP, 0, 4,
                 frontend::kOptionsClientSize.width, 237, kOptionsTabbedNotebook1, tabFont_);
  for (int page = 0; page < frontend::kOptionPageCount; ++page) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    std::string caption = frontend::kOptionPageCaptions[static_cast<std::size_t>(page)];
    item.pszText = caption.data();
    SendMessageA(notebook_, TCM_INSERTITEMA, static_cast<WPARAM>(page),
                 reinterpret_cast<LPARAM>(&item));
  }
  // The pages' area inside the notebook: the controls' places are relative to it.
  RECT area = {0, 4, frontend::kOptionsClientSize.width, 4 + 237};
  SendMessageA(notebook_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));

  std::vector<HWND> groupBoxes;
  for (const TDecoration& decoration : kDecorations) {
    HWND shown =
        decoration.groupBox
            ? AddControl(handle_, "BUTTON", decoration.caption, BS_GROUPBOX | WS_CLIPSIBLINGS,
                         area.left + decoration.x, area.top + decoration.y, decoration.width,
                         decoration.height, -1, font_)
            : AddControl(handle_, "STATIC", decoration.caption, SS_NOPREFIX,
                         area.left + decoration.x, area.top + decoration.y, decoration.width,
                         decoration.height, -1, font_);
    if (decoration.groupBox) groupBoxes.push_back(shown);
    pageControls_.emplace_back(shown, decoration.page);
  }
  for (const TControlPlace& place : kPlaces) {
    const int id = OptionControlId(place.control);
    const int x = area.left + place.x;
    const int y = area.top + place.y;
    HWND control = nullptr;
    switch (place.kind) {
      case TKind::Radio:
        // Selecting one clears the others of its group: done here through the option values.
        control = AddControl(handle_, "BUTTON", place.caption, WS_TABSTOP | BS_RADIOBUTTON, x, y,
                             place.width, place.height, id, font_);
        break;
      case TKind::Check:
        control = AddControl(handle_, "BUTTON", place.caption, WS_TABSTOP | BS_AUTOCHECKBOX, x, y,
                             place.width, place.height, id, font_);
        break;
      case TKind::Edit:
        control = AddControl(handle_, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, x, y, place.width,
                             place.height, id, font_, WS_EX_CLIENTEDGE);
        break;
      case TKind::SpinEdit: {
        control = AddControl(handle_, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, x, y, place.width,
                             place.height, id, font_, WS_EX_CLIENTEDGE);
        // Arrows that step the number by 1000 within the box's range; the text stays as typed
        // until the focus leaves the box.
        HWND arrows = AddControl(handle_, UPDOWN_CLASSA, "",
                                 UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                                 0, 0, 0, 0, -1, nullptr);
        SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
        SendMessageA(arrows, UDM_SETRANGE32, frontend::kSplitSizeMinimum,
                     frontend::kSplitSizeMaximum);
        UDACCEL step = {0, frontend::kSplitSizeStep};
        SendMessageA(arrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
        pageControls_.emplace_back(arrows, place.page);
        break;
      }
    }
    controls_[static_cast<std::size_t>(place.control)] = control;
    pageControls_.emplace_back(control, place.page);
  }
  // Group boxes and the notebook are drawn below the controls they hold.
  for (HWND groupBox : groupBoxes) {
    SetWindowPos(groupBox, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetWindowPos(notebook_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  AddControl(handle_, "BUTTON", "O&K", WS_TABSTOP | BS_DEFPUSHBUTTON, 192, 248, 75, 25,
             kOptionsButton1, font_);
  AddControl(handle_, "BUTTON", "default", WS_TABSTOP | BS_PUSHBUTTON, 272, 248, 75, 25,
             kOptionsButton2, font_);
  // The built-in values.
  SetValues(frontend::TOptionValues());
}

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
  const int page = static_cast<int>(SendMessageA(notebook_, TCM_GETCURSEL, 0, 0));
  for (const auto& [control, controlPage] : pageControls_) {
    ShowWindow(control, controlPage == page ? SW_SHOWNA : SW_HIDE);
  }
}

bool TF_Options::OnCommand(int id, int code, HWND /*control*/) {
  if (id == kOptionsButton1 && code == BN_CLICKED) {
    OnClose();
    return true;
  }
  if (id == kOptionsButton2 && code == BN_CLICKED) {
    frontend::TOptionValues values = Values();
    values.Reset();
    SetValues(values);
    return true;
  }
  for (const TControlPlace& place : kPlaces) {
    if (OptionControlId(place.control) != id) continue;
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
  if (header->hwndFrom != notebook_ || header->code != TCN_SELCHANGE) return false;
  ShowPage();
  result = 0;
  return true;
}

void TF_Options::Show() {
  LoadSection();
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
}

void TF_Options::OnClose() {
  SaveSection(false);
  ShowWindow(handle_, SW_HIDE);
}

void TF_Options::SaveIfShown() {
  if (Visible()) SaveSection(true);
}

void TF_Options::LoadSection() {
  loaded_ = true;
  try {
    const frontend::TSettingsSection section(frontend::kOptionsSection);
    if (!LoadWindowPlacement(handle_, section, true)) return;
    frontend::TOptionValues values = Values();
    frontend::LoadOptionKeys(section, values);
    SetValues(values);
  } catch (const std::exception& error) {
    ShowError(handle_, error.what());
  }
}

void TF_Options::SaveSection(bool visible) {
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
