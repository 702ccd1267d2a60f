#pragma once
// The windows of one program run, headless, with the dialogs and the desktop answered by the test.

#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandProcessor.h"
#include "tests/TestSupport.h"
#include "ui/QVX32W.h"
#include "ui/QVXAbout.h"
#include "ui/QVXOptions1.h"
#include "ui/QVXW1.h"
#include "ui/QVXWMemo1.h"

namespace qvx::test {

class UiTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    setenv("XDG_CONFIG_HOME", NativePath("config").c_str(), 1);
    NewRun();
  }
  void TearDown() override {
    windows_.reset();
    ScratchDirTest::TearDown();
  }

  // Ends the current run's windows (as the program's end does) and starts a new run;
  // `beforeShow` may change the new windows before the main window is shown.
  void NewRun(const std::function<void(ui::TProgramWindows&)>& beforeShow = {}) {
    if (windows_ && Main().isVisible()) Main().close();
    windows_ = std::make_unique<ui::TProgramWindows>();
    if (beforeShow) beforeShow(*windows_);
    ui::TMainWindowServices& services = Main().Services;
    services.ShowAddDialog = [this](const QString& archive, const QStringList& files) {
      addDialogStart = {archive, files};
      return addAnswer;
    };
    services.ShowExtractDialog = [this] { return extractAnswer; };
    services.RunOpenDialog = [this](const QString& initialDir, bool archives) {
      openDialogStarts.push_back({initialDir, archives});
      return openAnswer;
    };
    services.AskPassword = [this](const QString&) {
      ++passwordQuestions;
      return passwordAnswer;
    };
    services.Confirm = [this](const QString& question) {
      questions.push_back(question);
      return confirmAnswer;
    };
    services.OpenWithDesktop = [this](const QString& file) { openedWithDesktop.push_back(file); };
    services.Beep = [this] { ++beeps; };
    services.ShowException = [this](const std::string& text) { shownErrors.push_back(text); };
    Options().ShowException = services.ShowException;
    Main().show();
  }

  ui::TF_QVX& Main() { return *windows_->F_QVX; }
  ui::TF_Memo& Memo() { return *windows_->F_Memo; }
  ui::TF_Options& Options() { return *windows_->F_Options; }
  ui::TF_About& About() { return *windows_->F_About; }

  bool FileExists(const std::string& relative) const {
    return std::filesystem::exists(NativePath(relative));
  }

  std::string SettingsText() const {
    const Bytes bytes = ReadNative("config/qvx32w.INI");
    return std::string(bytes.begin(), bytes.end());
  }

  // The filled rows of a grid below the heading, each as its four cells joined by '|'.
  static std::vector<std::string> FilledRows(const ListingGrid& grid) {
    std::vector<std::string> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
      const std::string text = grid.Cell(0, row) + "|" + grid.Cell(1, row) + "|" +
                               grid.Cell(2, row) + "|" + grid.Cell(3, row);
      if (text != "|||") rows.push_back(text);
    }
    return rows;
  }
  std::vector<std::string> GridRows() { return FilledRows(*Main().SG1); }

  // Runs one command of the command processor outside the window, as command mode does.
  bool RunCommand(std::vector<std::string> words, InMemoryListingGrid* grid = nullptr) {
    InMemoryMessagesWindow messages;
    InMemoryListingGrid scratch;
    CommandProcessor processor(messages, grid != nullptr ? *grid : scratch);
    processor.ParamList = {""};
    processor.ParamList.insert(processor.ParamList.end(), words.begin(), words.end());
    return processor.ExecuteCommand(false);
  }

  std::optional<QString> openAnswer;
  // Where the open dialog started, and whether on the archive filter.
  std::vector<std::pair<QString, bool>> openDialogStarts;
  std::pair<QString, QStringList> addDialogStart;
  std::optional<QString> passwordAnswer;
  int passwordQuestions = 0;
  bool confirmAnswer = true;
  std::vector<QString> questions;
  std::vector<QString> openedWithDesktop;
  std::string addAnswer;
  std::string extractAnswer;
  int beeps = 0;
  std::vector<std::string> shownErrors;

 private:
  std::unique_ptr<ui::TProgramWindows> windows_;
};

}  // namespace qvx::test
