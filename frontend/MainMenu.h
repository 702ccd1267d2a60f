#pragma once
// The main window's menu bar and the listing grid's pop-up menu, as data. A front end builds its
// menus from these tables, in their order, and runs the item's command when it is chosen: the
// commands that run something go to TMainWindowCommands (MainWindowCommands.h), the others
// (Options, About, Exit) show or close a window.

#include <array>

namespace qvx::frontend {

enum class TMenuCommand {
  Open,
  Extract,
  Add,
  Split,
  Merge,
  LastMessages,
  Exit,
  Options,
  Help,
  About,
  Delete,
};

struct TMenuItem {
  // The menu-bar entry the item sits in; empty for an item on the bar itself, which acts when
  // clicked.
  const char* menu;
  const char* name;  // the component name
  const char* caption;
  TMenuCommand command;
  bool separatorBefore;
};

inline constexpr std::array<TMenuItem, 10> kMainMenuItems = {{
    {"File", "Open1", "&Open archive", TMenuCommand::Open, false},
    {"File", "Extract1", "&Extract", TMenuCommand::Extract, false},
    {"File", "Addtoarchive1", "&Add to archive", TMenuCommand::Add, false},
    {"File", "Spitfile1", "&Spit file", TMenuCommand::Split, true},
    {"File", "MergeFile1", "&Merge file", TMenuCommand::Merge, false},
    {"File", "Last1", "&Last execute messages", TMenuCommand::LastMessages, true},
    {"File", "Exit1", "E&xit", TMenuCommand::Exit, true},
    {"", "Options1", "Options", TMenuCommand::Options, false},
    {"About", "Help1", "Help", TMenuCommand::Help, false},
    {"About", "About2", "About", TMenuCommand::About, false},
}};

// The one item of the listing grid's pop-up menu.
inline constexpr TMenuItem kPopupMenuItem = {"", "Deletefromarchive1", "&Delete from archive",
                                             TMenuCommand::Delete, false};

}  // namespace qvx::frontend
