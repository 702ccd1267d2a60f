// The Win32 window front end, driven in its own process under a display: menu commands are
// WM_COMMAND messages, dialogs are answered as they show, and what the user would see is checked
// (the grid against the listing of the real program, the archive written, the settings file, the
// lines of the messages window).

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cli/CommandTexts.h"
#include "engine/EngineTexts.h"
#include "frontend/OptionSettings.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"
#include "tests/WindowDriver.h"
#include "winui/ProgressWindow.h"
#include "winui/QVX32W.h"
#include "winui/QVXAdd1.h"

namespace qvx::winui {
namespace {

using Row = std::array<std::string, 4>;
using frontend::TMenuCommand;
using frontend::TOptionControl;
using test::WindowDriver;

// The program under test, as Wine names it.
std::string ExecutablePath() {
  std::string path = QVX_EXECUTABLE;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path.starts_with('\\') ? "Z:" + path : path;
}

// Runs the program with the words: what it printed on standard output.
std::string RunProgram(const std::string& words, const std::string& outputFile) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + ExecutablePath() + "\" " + words;
  const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(output);
  if (started == FALSE) return {};
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const test::Bytes bytes = test::ReadWhole(outputFile);
  return std::string(bytes.begin(), bytes.end());
}

// The lines of a file, without their line ends.
std::vector<std::string> FileLines(const std::string& nativePath) {
  const test::Bytes bytes = test::ReadWhole(nativePath);
  std::vector<std::string> lines;
  std::string line;
  for (const auto byte : bytes) {
    const char c = static_cast<char>(byte);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class WinuiWindowTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // The settings file goes to a folder of the test's own.
    MakeDirNative("appdata");
    _putenv_s("APPDATA", NativePath("appdata").c_str());
    windows_ = std::make_unique<TProgramWindows>();
    // Without a display no window can be created: that fails, it never passes empty.
    ASSERT_NE(windows_->F_QVX.Handle(), nullptr) << "no window: is there a display?";
    windows_->F_QVX.Show();
    test::PumpMessages();
  }

  void TearDown() override {
    EXPECT_TRUE(driver_.Missed().empty()) << "a window did not show: " << driver_.Missed().front();
    EXPECT_TRUE(driver_.Pending().empty())
        << "a window did not show: " << driver_.Pending().front();
    windows_.reset();
    ScratchDirTest::TearDown();
  }

  HWND Main() const { return windows_->F_QVX.Handle(); }

  // Chooses the menu item, as a click on it does; returns when its command is done.
  void Menu(TMenuCommand command) {
    SendMessageA(Main(), WM_COMMAND, static_cast<WPARAM>(MenuItemId(command)), 0);
    test::PumpMessages();
  }

  // The rows of the grid that hold something.
  std::vector<Row> GridRows() {
    TListViewGrid& grid = windows_->F_QVX.SG1();
    std::vector<Row> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
      Row cells;
      bool filled = false;
      for (int column = 0; column < 4; ++column) {
        cells[static_cast<std::size_t>(column)] = grid.Cell(column, row);
        filled = filled || !grid.Cell(column, row).empty();
      }
      if (filled) rows.push_back(cells);
    }
    return rows;
  }

  // The rows that `qvx32w.exe l` prints for the archive: its table without the heading, split at
  // runs of two or more blanks.
  std::vector<Row> ProgramListing(const std::string& archive) {
    const std::string printed = RunProgram("l \"" + archive + "\"", NativePath("listing.txt"));
    std::vector<Row> rows;
    const std::regex gap("  +");
    std::size_t at = printed.find('\n');  // after the heading row
    while (at != std::string::npos && at + 1 < printed.size()) {
      const std::size_t end = printed.find('\n', at + 1);
      std::string line = printed.substr(at + 1, end - at - 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end;
      if (line.empty()) continue;
      Row cells;
      std::size_t column = 0;
      for (std::sregex_token_iterator part(line.begin(), line.end(), gap, -1), last;
           part != last && column < cells.size(); ++part) {
        if (!part->str().empty()) cells[column++] = part->str();
      }
      rows.push_back(cells);
    }
    return rows;
  }

  std::string Caption() const {
    char text[512] = {};
    GetWindowTextA(Main(), text, sizeof text);
    return text;
  }

  // The lines of the messages window as it shows them.
  std::vector<std::string> MemoLines() const {
    HWND memo = windows_->F_Memo.Memo1();
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(memo)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextA(memo, text.data(), static_cast<int>(text.size()))));
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
    }
    lines.push_back(text.substr(at));
    return lines;
  }

  // The keys and values of a section of the settings file.
  std::map<std::string, std::string> StoredSection(const std::string& name) const {
    std::map<std::string, std::string> stored;
    std::string section;
    for (const std::string& line : FileLines(NativePath("appdata\\qvx32w.INI"))) {
      if (line.starts_with('[')) section = line;
      const std::size_t equals = line.find('=');
      if (section == "[" + name + "]" && equals != std::string::npos) {
        stored[line.substr(0, equals)] = line.substr(equals + 1);
      }
    }
    return stored;
  }

  // Makes an archive of the files with the real program.
  void MakeArchive(const std::string& archive, const std::string& mask) {
    RunProgram("b \"" + archive + "\" \"" + mask + "\"", NativePath("adding.txt"));
    ASSERT_FALSE(ReadNative(archive.substr(archive.rfind('\\') + 1)).empty());
  }

  // Answers the Add dialog: the archive name, the files (full paths) in its list, then OK. The list
  // is filled as "Add files ->" fills it; the system's open dialog of several files is not driven
  // here, since Wine's takes names only relative to the folder it shows.
  void AnswerAddDialog(const std::string& archive, const std::vector<std::string>& files) {
    driver_.When("Add to archive", [archive, files](HWND dialog) {
      SetDlgItemTextA(dialog, kAddEdit1, archive.c_str());
      for (const std::string& file : files) {
        SendDlgItemMessageA(dialog, kAddListBox1, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(file.c_str()));
      }
      test::PressButton(dialog, kAddButton2);
    });
  }

  WindowDriver driver_;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(WinuiWindowTest, OpenListsTheRowsThatTheProgramLists) {
  WriteNative("src\\notes.txt", "some notes\n");
  WriteNative("src\\data.bin", test::MakeBytes(5000, 7));
  WriteNative("src\\empty.txt", "");
  MakeArchive(WinPath("arch.qvx"), WinPath("src\\*.*"));

  driver_.When("Open", [this](HWND dialog) { test::ChooseFile(dialog, WinPath("arch.qvx")); });
  Menu(TMenuCommand::Open);

  const std::vector<Row> rows = GridRows();
  EXPECT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows, ProgramListing(WinPath("arch.qvx")));
  EXPECT_EQ(Caption(), "QVX32 Windows | " + WinPath("arch.qvx"));
  // The date column shows the whole date and time, with the cell's margins.
  TListViewGrid& grid = windows_->F_QVX.SG1();
  for (const Row& row : rows) {
    const auto width = SendMessageA(grid.Handle(), LVM_GETSTRINGWIDTHA, 0,
                                    reinterpret_cast<LPARAM>(row[1].c_str()));
    EXPECT_LE(width + 6, grid.ColumnWidth(1)) << row[1];
  }
}

TEST_F(WinuiWindowTest, AddDialogWritesTheArchiveAndTheGridListsIt) {
  WriteNative("one.txt", "the first file\n");
  WriteNative("two.bin", test::MakeBytes(3000, 3));
  AnswerAddDialog(WinPath("new.qvx"), {WinPath("one.txt"), WinPath("two.bin")});
  Menu(TMenuCommand::Add);

  const std::vector<Row> listed = ProgramListing(WinPath("new.qvx"));
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0][0], "one.txt");  // added without paths: the built-in option
  EXPECT_EQ(listed[1][0], "two.bin");
  EXPECT_EQ(GridRows(), listed);
  EXPECT_EQ(Caption(), "QVX32 Windows | " + WinPath("new.qvx"));
  // The messages window closed again after a command without errors.
  EXPECT_FALSE(windows_->F_Memo.Visible());
}

TEST_F(WinuiWindowTest, DeleteOnThePopUpMenuRemovesTheCurrentRow) {
  WriteNative("src\\keep.txt", "kept\n");
  WriteNative("src\\drop.txt", "dropped\n");
  MakeArchive(WinPath("arch.qvx"), WinPath("src\\*.txt"));
  driver_.When("Open", [this](HWND dialog) { test::ChooseFile(dialog, WinPath("arch.qvx")); });
  Menu(TMenuCommand::Open);
  const std::vector<Row> before = GridRows();
  ASSERT_EQ(before.size(), 2U);
  const std::size_t dropped = before[0][0] == "drop.txt" ? 0 : 1;

  HWND view = windows_->F_QVX.SG1().Handle();
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(view, LVM_SETITEMSTATE, dropped, reinterpret_cast<LPARAM>(&state));
  driver_.When("QVX32W", [](HWND question) { test::PressButton(question, IDYES); });
  Menu(TMenuCommand::Delete);

  const std::vector<Row> after = GridRows();
  ASSERT_EQ(after.size(), 1U);
  EXPECT_EQ(after[0][0], "keep.txt");
  EXPECT_EQ(after, ProgramListing(WinPath("arch.qvx")));
}

TEST_F(WinuiWindowTest, FailingCommandLeavesItsLinesInTheMessagesWindow) {
  WriteNative("plain.txt", "not split\n");
  std::string shown;
  driver_.When("Open", [this](HWND dialog) { test::ChooseFile(dialog, WinPath("plain.txt")); });
  driver_.When("QVX32W", [&shown](HWND box) {
    shown = test::MessageBoxText(box);
    test::PressButton(box, IDOK);
  });
  Menu(TMenuCommand::Merge);

  const std::string line = texts::kNotSplit + WinPath("plain.txt");
  EXPECT_TRUE(windows_->F_Memo.Visible());
  EXPECT_EQ(MemoLines(), std::vector<std::string>{line});
  EXPECT_EQ(shown, line);

  // The lines stand in a read-only memo in Courier New 8 point on silver.
  HWND memo = windows_->F_Memo.Memo1();
  EXPECT_NE(GetWindowLongPtrA(memo, GWL_STYLE) & ES_READONLY, 0);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(memo, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "Courier New");
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_EQ(font.lfCharSet, EASTEUROPE_CHARSET);
  HDC dc = GetDC(memo);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(windows_->F_Memo.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(memo)));
  LOGBRUSH background{};
  EXPECT_NE(GetObjectA(brush, sizeof background, &background), 0);
  EXPECT_EQ(background.lbColor, RGB(192, 192, 192));
  EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
  ReleaseDC(memo, dc);
}

TEST_F(WinuiWindowTest, LongWorkShowsProgressAndCancelLeavesTheArchiveAsItWas) {
  WriteNative("small.txt", "small\n");
  MakeArchive(WinPath("arch.qvx"), WinPath("small.txt"));
  const test::Bytes archive = ReadNative("arch.qvx");
  // Large enough that the work outlasts the half second before the progress window shows, also
  // when every core deflates.
  WriteNative("big.bin", test::MakeBytes(128 << 20, 11));

  AnswerAddDialog(WinPath("arch.qvx"), {WinPath("big.bin")});
  // The progress window's Cancel button, then the message box that says the work was cancelled.
  std::string shown;
  driver_.When(kProgressCaption, [](HWND progress) {
    ASSERT_NE(GetDlgItem(progress, kProgressBar), nullptr);
    test::PressButton(progress, kProgressCancel);
  });
  driver_.When("QVX32W", [&shown](HWND box) {
    shown = test::MessageBoxText(box);
    test::PressButton(box, IDOK);
  });
  Menu(TMenuCommand::Add);

  EXPECT_EQ(shown, texts::kOperationCancelled);
  EXPECT_EQ(ReadNative("arch.qvx"), archive);
  // No temporary archive is left behind.
  for (const std::string& name : ListNative()) EXPECT_FALSE(name.starts_with("QVX")) << name;
  // The window takes input again.
  EXPECT_NE(IsWindowEnabled(Main()), FALSE);
}

TEST_F(WinuiWindowTest, OptionsWindowLoadsItsSectionAndWritesItWhenClosed) {
  WriteNative("appdata\\qvx32w.INI",
              "[TF_Options]\r\nCheckBox1_Checked=true\r\nSpinEdit1_Value=500\r\n"
              "TabbedNotebook1_PageIndex=7\r\n");
  Menu(TMenuCommand::Options);
  TF_Options& options = windows_->F_Options;
  ASSERT_TRUE(options.Visible());
  HWND window = options.Handle();
  auto control = [window](TOptionControl option) {
    return GetDlgItem(window, OptionControlId(option));
  };
  // What the file holds shows in the controls: "true" in any case ticks, 500 is brought into range.
  EXPECT_EQ(SendMessageA(control(TOptionControl::CheckBox1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(test::ControlText(window, OptionControlId(TOptionControl::SpinEdit1)), "1000");

  // The user's changes: a radio button of the Add page, a check box, the file mask, the page.
  SendMessageA(control(TOptionControl::RadioButton3), BM_CLICK, 0, 0);
  SendMessageA(control(TOptionControl::CheckBox6), BM_CLICK, 0, 0);
  SetWindowTextA(control(TOptionControl::Edit1), " *.txt ");
  SendMessageA(GetDlgItem(window, kOptionsTabbedNotebook1), TCM_SETCURSEL, 2, 0);
  NMHDR selected{GetDlgItem(window, kOptionsTabbedNotebook1), kOptionsTabbedNotebook1,
                 static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(window, WM_NOTIFY, kOptionsTabbedNotebook1, reinterpret_cast<LPARAM>(&selected));
  test::PressButton(window, kOptionsButton1);
  test::PumpMessages();
  EXPECT_FALSE(options.Visible());

  std::map<std::string, std::string> stored = StoredSection("TF_Options");
  const std::map<std::string, std::string> expected = {
      {"Edit1_Text", "*.txt"},           {"Edit3_Text", "\\QVX_ERR.txt"},
      {"CheckBox1_Checked", "True"},     {"CheckBox3_Checked", "False"},
      {"CheckBox5_Checked", "False"},    {"CheckBox6_Checked", "True"},
      {"CheckBox7_Checked", "False"},    {"CheckBox8_Checked", "False"},
      {"RadioButton1_Checked", "True"},  {"RadioButton2_Checked", "False"},
      {"RadioButton3_Checked", "True"},  {"RadioButton4_Checked", "False"},
      {"RadioButton5_Checked", "False"}, {"RadioButton6_Checked", "True"},
      {"RadioButton7_Checked", "False"}, {"SpinEdit1_Value", "1000"},
      {"TabbedNotebook1_PageIndex", "2"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(stored[key], value) << key;
  for (const char* key :
       {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible"}) {
    EXPECT_TRUE(stored.contains(key)) << key;
  }
  EXPECT_EQ(stored["Visible"], "0");
}

TEST_F(WinuiWindowTest, ExitWritesTheMainWindowsPlacementAndOpenDirectory) {
  SetWindowPos(Main(), nullptr, 40, 30, 600, 400, SWP_NOZORDER);
  test::PumpMessages();
  Menu(TMenuCommand::Exit);
  EXPECT_EQ(IsWindowVisible(Main()), FALSE);

  std::map<std::string, std::string> stored = StoredSection("TF_QVX");
  EXPECT_EQ(stored["NormPos"], "40,30,640,430");
  EXPECT_EQ(stored["ShowCmd"], "1");
  EXPECT_EQ(stored["Visible"], "0");
  // The open dialog starts where the program was started, since no other directory was stored.
  EXPECT_EQ(stored["OpenDialog1_InitialDir"], platform::CurrentDirectory());
}

TEST_F(WinuiWindowTest, WideningTheWindowWidensColumnZeroAlone) {
  TListViewGrid& grid = windows_->F_QVX.SG1();
  auto widen = [this](int pixels) {
    RECT window;
    GetWindowRect(Main(), &window);
    SetWindowPos(Main(), nullptr, 0, 0, window.right - window.left + pixels,
                 window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages();
  };
  // The first change of width fits column 0 to the window; from then on it follows the width.
  widen(20);
  std::array<int, 4> before{};
  for (int column = 0; column < 4; ++column) {
    before[static_cast<std::size_t>(column)] = grid.ColumnWidth(column);
  }
  widen(100);
  EXPECT_EQ(grid.ColumnWidth(0), before[0] + 100);
  for (int column = 1; column < 4; ++column) {
    EXPECT_EQ(grid.ColumnWidth(column), before[static_cast<std::size_t>(column)]);
  }
  widen(-150);
  EXPECT_EQ(grid.ColumnWidth(0), before[0] - 50);
}

}  // namespace
}  // namespace qvx::winui
