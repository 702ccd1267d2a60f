// The main window's menu commands apart from any toolkit, driven with answered dialogs against
// real archives: the words they run, the messages window's showing and hiding, refusals, errors,
// abandoned commands and cancelled dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandTexts.h"
#include "engine/EngineTexts.h"
#include "frontend/MainWindowCommands.h"
#include "frontend/WindowLayout.h"
#include "platform/NativePath.h"
#include "platform/SystemKind.h"
#include "tests/ScratchDirectory.h"
#include "tests/TestSupport.h"

namespace qvx::test {
namespace {

using frontend::TOptionControl;
using Words = std::vector<std::string>;

// Every service of the commands object is replaced by a lambda that records what it was asked and
// returns a field set by the test. A test sets the answers (addAnswer, openAnswer, passwordAnswer,
// confirmAnswer, options) before calling a menu command, then inspects the recorded fields. Each
// test starts with src/a.txt and src/b.txt.
class FrontendCommandsTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    WriteNative("src/a.txt", std::string(3000, 'a'));
    WriteNative("src/b.txt", MakeBytes(1200, 7, true));
    frontend::TMainWindowServices& s = commands.Services;
    // The options are copied when a command reads them, so changes made before a command apply to
    // that command.
    s.ReadOptions = [this] { return options; };
    // Records the archive and files the Add dialog was started with; an empty answer is a
    // cancelled dialog.
    s.ShowAddDialog = [this](const std::string& archive, const std::vector<std::string>& files) {
      addDialogStart = {archive, files};
      return addAnswer;
    };
    s.ShowExtractDialog = [this] { return extractAnswer; };
    // Each open dialog is recorded with its starting directory and kind; an empty optional answer
    // is a cancelled dialog.
    s.RunOpenDialog = [this](const std::string& directory, frontend::TFileDialog dialog) {
      openDialogs.push_back({directory, dialog});
      return openAnswer;
    };
    // Counts the password questions; an empty optional answer cancels the question.
    s.AskPassword = [this](const std::string&) {
      ++passwordQuestions;
      return passwordAnswer;
    };
    s.Confirm = [this](const std::string& question) {
      questions.push_back(question);
      return confirmAnswer;
    };
    s.Beep = [this] { ++beeps; };
    // ShowException records each text; shownErrors stays empty when no exception text is shown.
    s.ShowException = [this](const std::string& text) { shownErrors.push_back(text); };
    s.SetCaption = [this](const std::string& text) { caption = text; };
    s.ArchiveListed = [this] { ++listings; };
    // CommandDone records every outcome in order, so tests can check which command letters ran,
    // whether each was reported and whether it failed.
    s.CommandDone = [this](const frontend::TCommandOutcome& outcome) {
      outcomes.push_back(outcome);
    };
  }

  // A name in the scratch directory as a dialog of this system gives it ("src/a.txt").
  std::string Chosen(std::string relative) const {
    // Forward slashes become backslashes for WinPath, and the result is turned into a native path,
    // the form a dialog returns.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return platform::ToNativePath(WinPath(relative));
  }

  // The Add dialog's answer: the archive and the files, CR LF ended.
  void AddFiles(const std::string& archive, const std::vector<std::string>& files) {
    // The first line is the archive and each file follows on its own line, every line ended by CR
    // LF.
    addAnswer = Chosen(archive) + "\r\n";
    for (const std::string& file : files) addAnswer += Chosen(file) + "\r\n";
    commands.Add();
  }

  // Runs words through a fresh CommandProcessor with its own messages window, bypassing the menu
  // commands. The words go after an empty first word, the same layout that ParamList checks show
  // for menu commands. The result is ExecuteCommand's result, and the listing goes to the caller's
  // grid or to a throwaway one.
  bool RunCommand(const Words& words, InMemoryListingGrid* listing = nullptr) {
    InMemoryMessagesWindow lines;
    InMemoryListingGrid scratch;
    CommandProcessor processor(lines, listing != nullptr ? *listing : scratch);
    processor.ParamList = {""};
    processor.ParamList.insert(processor.ParamList.end(), words.begin(), words.end());
    return processor.ExecuteCommand(false);
  }

  // Row 0 is skipped. Each later row becomes column 0 and column 2 joined by "|", and rows where
  // both cells are empty are dropped.
  static std::vector<std::string> Rows(const InMemoryListingGrid& listing) {
    std::vector<std::string> rows;
    for (int row = 1; row < listing.RowCount(); ++row) {
      const std::string text = listing.Cell(0, row) + "|" + listing.Cell(2, row);
      if (text != "|") rows.push_back(text);
    }
    return rows;
  }
  // Builds "l", any extra words, then the archive, e.g. {"l", "-psecret", archive}.
  std::vector<std::string> ListedByCommand(const std::string& archive, Words extra = {}) {
    InMemoryListingGrid listing;
    extra.insert(extra.begin(), "l");
    extra.push_back(archive);
    EXPECT_TRUE(RunCommand(extra, &listing));
    return Rows(listing);
  }

  InMemoryMessagesWindow messages;
  InMemoryListingGrid grid;
  // commands writes into the fixture's messages window and grid, which the tests read directly.
  frontend::TMainWindowCommands commands{messages, grid};
  frontend::TOptionValues options;

  std::string addAnswer;
  std::pair<std::string, std::vector<std::string>> addDialogStart;
  std::string extractAnswer;
  std::optional<std::string> openAnswer;
  std::vector<std::pair<std::string, frontend::TFileDialog>> openDialogs;
  std::optional<std::string> passwordAnswer;
  int passwordQuestions = 0;
  // Confirmation questions are answered yes unless a test sets this to false.
  bool confirmAnswer = true;
  std::vector<std::string> questions;
  int beeps = 0;
  std::vector<std::string> shownErrors;
  std::string caption;
  int listings = 0;
  std::vector<frontend::TCommandOutcome> outcomes;
};

TEST_F(FrontendCommandsTest, AddWritesTheArchiveAndListsItUnderTheNameAsTyped) {
  AddFiles("backup", {"src/a.txt", "src/b.txt"});
  // The current name stays as typed, without the extension, while the archive written is
  // backup.qvx, as the listing below shows.
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("backup"));
  EXPECT_EQ(caption, "QVX32 Windows | " + Chosen("backup"));
  EXPECT_EQ(commands.Processor().SelectedFiles,
            (Words{WinPath("src\\a.txt"), WinPath("src\\b.txt")}));
  EXPECT_FALSE(messages.visible()) << "a command that succeeded hides its messages";
  EXPECT_EQ(beeps, 0);
  const std::vector<std::string> rows = ListedByCommand(WinPath("backup.qvx"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Rows(grid), rows);
  // The listing keeps the adding's messages; the status line is told of the adding only.
  EXPECT_EQ(std::count_if(messages.lines().begin(), messages.lines().end(),
                          [](const std::string& line) { return line.rfind("Adding", 0) == 0; }),
            2);
  // Add runs two commands: the adding 'b', whose outcome is reported, then the listing 'l', whose
  // outcome is not.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].command, 'b');
  EXPECT_TRUE(outcomes[0].report);
  EXPECT_EQ(outcomes[1].command, 'l');
  EXPECT_FALSE(outcomes[1].report);
}

TEST_F(FrontendCommandsTest, CancelledOrEmptyDialogsRunNothing) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"add dialog cancelled",
       [this] {
         // An empty answer is a cancelled Add dialog.
         addAnswer = "";
         commands.Add();
       }},
      {"add dialog with a name only",
       [this] {
         // A lone CR LF gives an empty archive name and no files, and this runs nothing.
         addAnswer = "\r\n";
         commands.Add();
       }},
      {"extract dialog cancelled",
       [this] {
         extractAnswer = "";
         commands.Extract();
       }},
      {"open cancelled",
       [this] {
         openAnswer.reset();
         commands.Open();
       }},
      {"split cancelled",
       [this] {
         openAnswer.reset();
         commands.Split();
       }},
      {"merge cancelled",
       [this] {
         openAnswer.reset();
         commands.Merge();
       }},
      {"delete before any archive", [this] { commands.Delete({"a.txt"}); }},
      {"delete without rows", [this] { commands.Delete({}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // Every case must leave no outcome, a hidden messages window, no current archive, no beep and
    // no question.
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(messages.visible());
    EXPECT_EQ(commands.CurrentArchiveName(), "");
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(questions.empty());
  }
  // Nothing but src was written by any case.
  EXPECT_EQ(ListNative(), Words{"src"});
}

TEST_F(FrontendCommandsTest, ExtractRunsTheOptionsWordsTheDirectoryAndTheMask) {
  AddFiles("x.qvx", {"src/a.txt", "src/b.txt"});
  MakeDirNative("out");
  extractAnswer = Chosen("out");
  // RadioButton2 selects extraction with paths ("x"), and Edit1's text follows the directory as
  // the mask, so only b.txt is extracted.
  options.SetChecked(TOptionControl::RadioButton2, true);
  options.SetText(TOptionControl::Edit1, "b*");
  commands.Extract();
  EXPECT_EQ(commands.ParamList(), (Words{"", "x", WinPath("x.qvx"), WinPath("out"), "b*"}));
  EXPECT_EQ(ListNative("out"), Words{"b.txt"});
  EXPECT_EQ(ReadNative("out/b.txt"), ReadNative("src/b.txt"));
  EXPECT_FALSE(messages.visible());
}

TEST_F(FrontendCommandsTest, OpenListsOrKeepsThePreviousArchive) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  ASSERT_TRUE(RunCommand({"b", "-psecret", WinPath("locked.qvx"), WinPath("src\\*.txt")}));
  openAnswer = Chosen("one.qvx");
  commands.Open();
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(caption, "QVX32 Windows | " + Chosen("one.qvx"));
  const std::vector<std::string> oneRows = Rows(grid);
  EXPECT_EQ(oneRows, ListedByCommand(WinPath("one.qvx")));
  ASSERT_EQ(openDialogs.size(), 1u);
  EXPECT_EQ(openDialogs[0].second, frontend::TFileDialog::OpenArchive);

  // Refused for want of a password, the question cancelled: name, caption and rows stay.
  openAnswer = Chosen("locked.qvx");
  commands.Open();
  // With no password answer, the question is asked once and cancelled, and the previous archive
  // stays current.
  EXPECT_EQ(passwordQuestions, 1);
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(caption, "QVX32 Windows | " + Chosen("one.qvx"));
  EXPECT_EQ(Rows(grid), oneRows);

  // Answered: listed, and the archive's later commands carry the typed password.
  passwordAnswer = " secret ";
  commands.Open();
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("locked.qvx"));
  EXPECT_EQ(Rows(grid), ListedByCommand(WinPath("locked.qvx"), {"-psecret"}));
  MakeDirNative("out");
  extractAnswer = Chosen("out");
  commands.Extract();
  EXPECT_EQ(commands.ParamList(),
            (Words{"", "e", "-psecret", WinPath("locked.qvx"), WinPath("out")}));
  EXPECT_EQ(ListNative("out"), (Words{"a.txt", "b.txt"}));

  // A file that is no archive asks nothing and shows the engine's reason.
  WriteNative("junk.qvx", "this is not an archive at all, only some text");
  openAnswer = Chosen("junk.qvx");
  commands.Open();
  // The count stays at 2: a file that is no archive asks for no password, and the engine's
  // corruption text is shown once.
  EXPECT_EQ(passwordQuestions, 2);
  EXPECT_EQ(shownErrors, Words{texts::kArchiveCorrupted});
  EXPECT_TRUE(messages.visible());
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("locked.qvx"));
}

TEST_F(FrontendCommandsTest, ARelativeNameOpensUnderItsFullName) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  // With the scratch directory current, the relative name opens under its full path. A missing
  // name returns false and keeps the previous archive.
  const CurrentDirectoryScope here(NativePath());
  EXPECT_TRUE(commands.OpenArchive("one.qvx"));
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_FALSE(commands.OpenArchive("missing.qvx"));
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("one.qvx"));
}

TEST_F(FrontendCommandsTest, FailedCommandsKeepTheirMessagesVisible) {
  ASSERT_TRUE(RunCommand({"b", "-psecret", WinPath("locked.qvx"), WinPath("src\\a.txt")}));
  WriteNative("plain.bin", MakeBytes(3000, 5));
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string line;  // the beginning of a line the messages window shows afterwards
  };
  const std::vector<Case> cases = {
      {"extract refused before any archive is open",
       [this] {
         extractAnswer = Chosen("out");
         commands.Extract();
       },
       texts::kInvalidArchiveName},
      {"add refused without the password", [this] { AddFiles("locked.qvx", {"src/b.txt"}); },
       texts::kUsePassword},
      {"merge of a file that was never split",
       [this] {
         openAnswer = Chosen("plain.bin");
         commands.Merge();
       },
       texts::kNotSplit},
      {"split into pieces too small to hold the header",
       [this] {
         // SpinEdit1 gives the split size; 10 is refused with kInvalidSplitSize.
         options.SetText(TOptionControl::SpinEdit1, "10");
         openAnswer = Chosen("plain.bin");
         commands.Split();
       },
       texts::kInvalidSplitSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is hidden and the outcomes are cleared, so what is checked belongs to this case
    // only.
    messages.Hide();
    outcomes.clear();
    c.run();
    EXPECT_TRUE(messages.visible());
    EXPECT_TRUE(std::any_of(messages.lines().begin(), messages.lines().end(),
                            [&c](const std::string& line) { return line.starts_with(c.line); }));
    ASSERT_FALSE(outcomes.empty());
    EXPECT_TRUE(outcomes.front().failed);
  }
  // Refused adding: the listing that follows beeps when it is refused too.
  EXPECT_GE(beeps, 1);
  EXPECT_EQ(ReadNative("plain.bin"), MakeBytes(3000, 5));
  // A successful add afterwards hides the messages window again.
  AddFiles("fine.qvx", {"src/a.txt"});
  EXPECT_FALSE(messages.visible());
}

TEST_F(FrontendCommandsTest, ErrorEventsAreShownOnceAndTheOthersAdded) {
  AddFiles("e.qvx", {"src/a.txt", "src/gone.txt"});
  EXPECT_TRUE(messages.visible());
  int mentions = 0;
  for (const std::string& line : messages.lines()) {
    if (line.find("gone.txt") != std::string::npos) ++mentions;
  }
  // The missing file is named in exactly one line, the other file is still added as one row, and
  // no exception text is shown.
  EXPECT_EQ(mentions, 1);
  EXPECT_EQ(Rows(grid).size(), 1u);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(FrontendCommandsTest, AnAbandonedCommandShowsItsTextAndLeavesTheFile) {
  WriteNative("big.bin", MakeBytes(2500, 3));
  // A size of "1.5" abandons the split: its text is shown, the outcome has no result, the file is
  // unchanged and the commands are no longer busy.
  options.SetText(TOptionControl::SpinEdit1, "1.5");
  openAnswer = Chosen("big.bin");
  commands.Split();
  ASSERT_EQ(shownErrors.size(), 1u);
  EXPECT_NE(shownErrors[0].find("1.5"), std::string::npos);
  EXPECT_TRUE(messages.visible());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].result.has_value());
  EXPECT_EQ(ReadNative("big.bin"), MakeBytes(2500, 3));
  EXPECT_FALSE(commands.Busy());
}

TEST_F(FrontendCommandsTest, SplitAndMergeGiveBackTheFile) {
  WriteNative("big.bin", MakeBytes(2500, 3));
  options.SetText(TOptionControl::SpinEdit1, "1000");
  openAnswer = Chosen("big.bin");
  commands.Split();
  EXPECT_EQ(commands.ParamList(), (Words{"", "s", "-@1000", WinPath("big.bin")}));
  // With 1000-byte pieces, the 2500-byte file is split into big.bin1 and big.bin2, and big.bin is
  // kept beside them.
  EXPECT_EQ(ListNative(), (Words{"big.bin", "big.bin1", "big.bin2", "src"}));
  commands.Merge();
  EXPECT_EQ(commands.ParamList(), (Words{"", "m", WinPath("big.bin")}));
  EXPECT_EQ(ReadNative("big.bin"), MakeBytes(2500, 3));
  ASSERT_EQ(openDialogs.size(), 2u);
  EXPECT_EQ(openDialogs[0].second, frontend::TFileDialog::OpenAnyFile);
  // The merge's dialog starts in the directory where the split's file was chosen.
  EXPECT_EQ(openDialogs[1].first, NativePath()) << "the dialog starts where the user last was";
  EXPECT_FALSE(messages.visible());
}

TEST_F(FrontendCommandsTest, DeleteAsksThenDeletesEveryKeyAndListsAgain) {
  WriteNative("src/c.txt", std::string(20, 'c'));
  AddFiles("d.qvx", {"src/a.txt", "src/b.txt", "src/c.txt"});
  // A blank key beeps and asks nothing.
  commands.Delete({"a.txt", " "});
  EXPECT_EQ(beeps, 1) << "a blank key beeps";
  EXPECT_TRUE(questions.empty());

  confirmAnswer = false;
  commands.Delete({"a.txt", "c.txt"});
  // For several keys the question gives their count; for one key, its name.
  EXPECT_EQ(questions, Words{"Delete 2 files from the archive?"});
  EXPECT_EQ(Rows(grid).size(), 3u);

  confirmAnswer = true;
  // With CheckBox2 checked, the listing after the deletion puts "-p" after the archive name.
  options.SetChecked(TOptionControl::CheckBox2, true);
  commands.Delete({"a.txt"});
  EXPECT_EQ(questions.back(), "Delete a.txt from the archive?");
  // The listing after Delete names the archive before the password word.
  EXPECT_EQ(commands.ParamList(), (Words{"", "l", WinPath("d.qvx"), "-p"}));
  EXPECT_EQ(Rows(grid).size(), 2u);
  EXPECT_EQ(Rows(grid), ListedByCommand(WinPath("d.qvx")));
}

TEST_F(FrontendCommandsTest, HelpAndLastMessagesShowTheWindow) {
  commands.LastMessages();
  EXPECT_TRUE(messages.visible());
  // Before any command, the messages window shows a single empty line.
  EXPECT_EQ(messages.lines(), Words{""}) << "before any command: one empty line";
  AddFiles("h.qvx", {"src/a.txt"});
  commands.Help();
  std::vector<std::string> shown;
  // The help lines are converted to display text and compared with the usage fixture for the
  // system kind.
  for (const std::string& line : messages.lines()) shown.push_back(platform::ToDisplayText(line));
  EXPECT_EQ(shown,
            FixtureLines(platform::kWindowsSystem ? "usage-windows.txt" : "usage-posix.txt"));
  EXPECT_TRUE(messages.visible());
}

TEST_F(FrontendCommandsTest, DropOpensOneArchiveAndAddsAnythingElse) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  // Dropping a single archive opens it.
  commands.Drop({Chosen("one.qvx")});
  EXPECT_EQ(commands.CurrentArchiveName(), WinPath("one.qvx"));

  WriteNative("tree/x.txt", "x");
  WriteNative("tree/sub/y.txt", "y");
  // The empty answer cancels the Add dialog, so only the way the dialog was started is checked.
  // The dropped directory is expanded to every file below it, and the list is sorted because its
  // order is not checked.
  addAnswer = "";
  commands.Drop({Chosen("src/b.txt"), Chosen("tree")});
  EXPECT_EQ(addDialogStart.first, Chosen("one.qvx"));
  std::vector<std::string> started = addDialogStart.second;
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (Words{Chosen("src/b.txt"), Chosen("tree/sub/y.txt"), Chosen("tree/x.txt")}));
}

// A window lets its events through while a command runs (to paint the progress); a menu command
// chosen meanwhile must not start a second one.
TEST_F(FrontendCommandsTest, MenuCommandsDoNothingWhileACommandRuns) {
  int attempts = 0;
  // Each progress event that arrives while a command is busy tries every menu command; the 1 MiB
  // file makes progress events occur during the add.
  commands.Services.EngineCreated = [this, &attempts](TZLBArchive& engine) {
    engine.OnProgress = [this, &attempts](const std::string&, int) {
      if (!commands.Busy()) return;
      ++attempts;
      commands.Open();
      commands.Add();
      commands.Split();
      commands.Delete({"a.txt"});
      commands.Help();
    };
  };
  WriteNative("src/large.bin", MakeBytes(1 << 20, 11));
  // An answer is set so that an Open that did reach its dialog would be recorded.
  openAnswer = Chosen("src/a.txt");
  AddFiles("busy.qvx", {"src/a.txt", "src/large.bin"});
  EXPECT_GT(attempts, 0);
  EXPECT_TRUE(openDialogs.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Rows(grid).size(), 2u);
  EXPECT_FALSE(commands.Busy());
}

TEST_F(FrontendCommandsTest, ExtractEntriesGivesTheFilesWritten) {
  AddFiles("r.qvx", {"src/a.txt", "src/b.txt"});
  MakeDirNative("drag");
  // The result lists the native paths of the files written, in the order of the keys; a key not in
  // the archive gives an empty result.
  const auto files = commands.ExtractEntries({"a.txt", "b.txt"}, Chosen("drag"));
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(*files, (Words{Chosen("drag/a.txt"), Chosen("drag/b.txt")}));
  EXPECT_EQ(ReadNative("drag/b.txt"), ReadNative("src/b.txt"));
  EXPECT_FALSE(commands.ExtractEntries({"missing.txt"}, Chosen("drag")).has_value());
}

TEST_F(FrontendCommandsTest, TheOpenDialogsDirectoryIsKeptInTheMainSection) {
  frontend::TSettingsSection section(frontend::kMainSection, WinPath("qvx32w.INI"));
  commands.OpenDialogInitialDir = Chosen("kept");
  // Saving and then loading through the same INI section gives the initial directory back to a new
  // commands object.
  commands.SaveKeys(section);
  frontend::TMainWindowCommands later(messages, grid);
  later.LoadKeys(section);
  EXPECT_EQ(later.OpenDialogInitialDir, Chosen("kept"));
}

}  // namespace
}  // namespace qvx::test
