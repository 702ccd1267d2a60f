#pragma once
// The controls of the dialogs, the Options window and the About box as data: each control's
// caption and its place in the client area (or in its group box, for a control inside one). A
// front end creates its controls from these, so both front ends show the same texts at the same
// places. The Options window's check boxes and radio buttons take their captions from the
// settings table (OptionSettings.h).

#include "frontend/AboutBox.h"
#include "frontend/WindowLayout.h"

namespace qvx::frontend {

// A control's caption and place; a place with a width and height of 0 gives the control its own
// size (a label fitted to its text).
struct TControl {
  const char* caption;  // empty for a box without a caption
  TPlace place;
};

struct TAddDialogControls {
  TControl Label1{"Archive name:", {16, 17, 76, 16}};
  TControl Edit1{"", {92, 13, 197, 21}};
  TControl SpeedButton1{"...", {292, 13, 23, 22}};
  TControl Button1{"&Add files ->", {12, 43, 75, 25}};
  TControl Button4{"Clear", {12, 72, 75, 25}};
  TControl ListBox1{"", {92, 42, 225, 183}};
  TControl Button2{"&OK", {160, 232, 75, 25}};
  TControl Button3{"&Cancel", {240, 232, 75, 25}};
};
inline constexpr TAddDialogControls kAddDialogControls{};

struct TExtractDialogControls {
  // The directory box: a text box with the folder browser's button ("...", kBrowseButtonWidth
  // wide) at its right end.
  TControl DE1{"", {8, 12, 329, 21}};
  TControl Button1{"&OK", {180, 52, 75, 25}};
  TControl Button2{"&Cancel", {260, 52, 75, 25}};
};
inline constexpr TExtractDialogControls kExtractDialogControls{};
inline constexpr int kBrowseButtonWidth = 23;

struct TAboutBoxControls {
  TControl Image1{"", {4, 4, 41, 53}};
  TControl Label1{kAboutTitle, {56, 4, 115, 16}};
  TControl Label5{kAboutVersion, {64, 24, 0, 0}};
  TControl Label2{kAboutAuthor, {68, 44, 0, 0}};
  TControl Label3{kAboutMailLabel, {16, 64, 0, 0}};
  TControl Label4{kAboutMailAddress, {56, 64, 0, 0}};  // the mail link
  TControl Button1{"&OK", {60, 88, 75, 21}};
};
inline constexpr TAboutBoxControls kAboutBoxControls{};

// The Options window: the notebook and its two buttons in the client area; on each page the group
// boxes, and the controls inside them placed in their box.
struct TOptionsWindowControls {
  TControl TabbedNotebook1{"", {0, 4, 349, 237}};
  TControl Button1{"O&K", {192, 248, 75, 25}};
  TControl Button2{"default", {272, 248, 75, 25}};
  // Extract page
  TControl ExtractCommandBox{"Command", {4, 8, 173, 69}};
  TControl RadioButton1{"", {8, 18, 160, 20}};
  TControl RadioButton2{"", {8, 42, 160, 20}};
  TControl FilesBox{"Files ", {4, 84, 173, 49}};
  TControl Edit1{"", {8, 18, 157, 21}};
  TControl CheckBox1{"", {12, 152, 280, 20}};
  TControl ErrorLogBox{"", {192, 76, 141, 57}};
  TControl CheckBox3{"", {8, 4, 130, 18}};
  TControl Edit3{"", {8, 26, 125, 21}};
  // Add page
  TControl AddCommandBox{"Command", {8, 8, 161, 69}};
  TControl RadioButton3{"", {8, 18, 148, 20}};
  TControl RadioButton4{"", {8, 42, 148, 20}};
  TControl LevelBox{"Compress level", {8, 84, 161, 87}};
  TControl RadioButton5{"", {8, 18, 148, 20}};
  TControl RadioButton6{"", {8, 40, 148, 20}};
  TControl RadioButton7{"", {8, 62, 148, 20}};
  TControl CheckBox5{"", {14, 181, 280, 20}};
  TControl AttributesBox{" Without files attr", {193, 84, 141, 89}};
  TControl CheckBox6{"", {8, 18, 125, 20}};
  TControl CheckBox7{"", {8, 40, 125, 20}};
  TControl CheckBox8{"", {8, 62, 125, 20}};
  // Split page
  TControl SplitSizeLabel{"Split file size", {16, 31, 82, 17}};
  TControl SpinEdit1{"", {100, 28, 97, 23}};
  TControl SplitUnitLabel{"bytes  (-@)", {204, 31, 80, 17}};
  // Password page
  TControl PasswordBox{"", {132, 12, 141, 53}};
  TControl CheckBox2{"", {8, 4, 125, 18}};
  TControl Edit2{"", {8, 24, 125, 21}};
};
inline constexpr TOptionsWindowControls kOptionsWindowControls{};

}  // namespace qvx::frontend
