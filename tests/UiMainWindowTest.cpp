// The main window's menu commands, driven headless against real archives.

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>

#include "cli/CommandTexts.h"
#include "engine/EngineTexts.h"
#include "tests/UiTest.h"
#include "ui/QVXAdd1.h"
#include "ui/QVXExtract1.h"
#include "ui/Text.h"

namespace qvx::test {
namespace {

// One application object for the whole test program, made when the tests start (not when they
// are only listed), on the headless platform unless another one is asked for.
class ApplicationEnvironment final : public ::testing::Environment {
 public:
  // Overwrite flag 0 keeps a QT_QPA_PLATFORM already in the environment, so offscreen applies only
  // when no platform was asked for.
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so both live in members that outlast it.
    application_ = std::make_unique<QApplication>(argc_, argv_.data());
  }
  // The application is destroyed after all tests have run.
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  std::string name_ = "ui_tests";
  // argv_ points into name_, which is declared and initialised before it; the last element is the
  // null pointer that ends argv.
  std::array<char*, 2> argv_ = {name_.data(), nullptr};
  std::unique_ptr<QApplication> application_;
};

// Registering during static initialisation hands the environment to gtest, which owns it from then
// on and calls its SetUp only when the tests run.
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The bytes of a file named by its full path.
Bytes ReadAbsolute(const QString& path) {
  QFile file(path);
  // A file that cannot be opened yields empty bytes rather than a failure.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return Bytes(bytes.begin(), bytes.end());
}

class UiMainWindowTest : public UiTest {
 protected:
  void SetUp() override {
    // Base setup runs first; the two source files hold 3000 and 1200 bytes, 4200 in all, which the
    // totals test checks.
    UiTest::SetUp();
    WriteNative("src/a.txt", std::string(3000, 'a'));
    WriteNative("src/b.txt", MakeBytes(1200, 7, true));
  }

  // Adds the files through the Add menu command; the archive is named as the dialog returns it.
  void AddThroughWindow(const std::string& archive, const std::vector<std::string>& files) {
    // The answer takes the form of the Add dialog's result: the archive name, then each file's
    // native path, every one ending in CR LF.
    addAnswer = archive + "\r\n";
    for (const std::string& f : files) addAnswer += NativePath(f) + "\r\n";
    Main().Addtoarchive1Click();
  }

  // The rows command mode lists for the archive.
  std::vector<std::string> RowsListedByCommand(const std::string& archive,
                                               std::vector<std::string> extra = {}) {
    // grid collects the rows command mode writes, so the window's grid can be compared with them.
    InMemoryListingGrid grid;
    std::vector<std::string> words = {"l"};
    words.insert(words.end(), extra.begin(), extra.end());
    // Options go between the l word and the archive name, giving l -psecret followed by the
    // archive.
    words.push_back(archive);
    EXPECT_TRUE(RunCommand(words, &grid));
    return FilledRows(grid);
  }

  void SelectRowNamed(const std::string& name) {
    // Cell counts the heading as row 0 while setCurrentCell counts data rows only, hence row - 1;
    // if a name occurs twice, the last such row ends up current.
    for (int row = 1; row < Main().SG1->RowCount(); ++row) {
      if (Main().SG1->Cell(0, row) == name) Main().SG1->setCurrentCell(row - 1, 0);
    }
  }
};

TEST_F(UiMainWindowTest, StartsWithTheHeadingsAndAnEmptyMessagesWindow) {
  EXPECT_EQ(Main().windowTitle(), "QVX32 Windows");
  EXPECT_EQ(Main().size(), QSize(546, 346));
  // Headings begin with a blank.
  EXPECT_EQ(Main().SG1->Cell(0, 0), " File name");
  EXPECT_EQ(Main().SG1->Cell(3, 0), " [%]");
  EXPECT_EQ(Main().SG1->columnWidth(0), 286);
  // Two rows: the headings and one empty data row.
  EXPECT_EQ(Main().SG1->RowCount(), 2);
  // Last execute messages before any command: the window with its one empty line.
  Main().Last1Click();
  EXPECT_TRUE(Memo().isVisible());
  // One empty line, not an empty list.
  EXPECT_EQ(Memo().Lines(), QStringList{QString()});
}

TEST_F(UiMainWindowTest, AddListsTheArchiveUnderItsNameAsTyped) {
  AddThroughWindow(NativePath("backup"), {"src/a.txt", "src/b.txt"});
  // The current name stays as typed, without an extension, while the listing below has to name
  // backup.qvx.
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("backup"));
  EXPECT_EQ(Main().windowTitle().toStdString(), "QVX32 Windows | " + NativePath("backup"));
  // A successful add leaves the messages window hidden, and there is no beep.
  EXPECT_FALSE(Memo().isVisible());
  EXPECT_EQ(beeps, 0);
  // The grid shows what command mode lists for the same archive.
  const std::vector<std::string> rows = RowsListedByCommand(WinPath("backup.qvx"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(GridRows(), rows);
  // The listing does not clear the messages of the adding.
  EXPECT_TRUE(Memo().Lines().join('\n').contains("Adding"));
}

TEST_F(UiMainWindowTest, AddDialogCancelledRunsNothing) {
  // An empty answer is what the Add dialog returns on each way of cancelling, as the dialog test
  // below shows.
  addAnswer = "";
  Main().Addtoarchive1Click();
  EXPECT_EQ(Main().CurrentArchiveName(), "");
  EXPECT_EQ(Main().windowTitle(), "QVX32 Windows");
  EXPECT_FALSE(Memo().isVisible());
}

// Answers the modal dialog that is about to open, then leaves it through the named button.
template <typename Dialog>
void AnswerDialog(std::function<void(Dialog&)> fill) {
  // A zero-delay timer runs once events are processed, which happens inside the modal dialog's own
  // loop, so by then the dialog is the active modal widget.
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // A missing dialog fails the test and skips fill.
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
  });
}

TEST_F(UiMainWindowTest, AddDialogReturnsTheNameAndTheFiles) {
  enum class Leave { Ok, Cancel, Escape };
  struct Case {
    const char* name;
    const char* archive;
    QStringList files;
    Leave leave;
    std::string result;
  };
  // The name keeps its blanks and a file named twice stays twice; a blank name or no files give
  // "", just as cancelling does.
  const std::vector<Case> cases = {
      {"name with blanks and a file twice",
       " arc ",
       {"/f/a", "/f/a"},
       Leave::Ok,
       " arc \r\n/f/a\r\n/f/a\r\n"},
      {"no files", "arc", {}, Leave::Ok, ""},
      {"no name", "  ", {"/f/a"}, Leave::Ok, ""},
      {"cancelled", "arc", {"/f/a"}, Leave::Cancel, ""},
      {"Esc cancels", "arc", {"/f/a"}, Leave::Escape, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerDialog<ui::TF_Add>([&c](ui::TF_Add& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Add to archive");
      EXPECT_EQ(dialog.ListBox1->count(), 0);
      dialog.Edit1->setText(c.archive);
      dialog.ListBox1->addItems(c.files);
      switch (c.leave) {
        case Leave::Ok:
          dialog.Button2->click();
          break;
        case Leave::Cancel:
          dialog.Button3->click();
          break;
        case Leave::Escape: {
          // The key goes where the user's focus is: the archive name box.
          dialog.Edit1->setFocus();
          // Escape sent to the name box closes the dialog with the cancelled result "".
          QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(dialog.Edit1, &escape);
          break;
        }
      }
    });
    // ShowAddDialog blocks in the modal loop, where the queued answer runs.
    EXPECT_EQ(ui::ShowAddDialog(), c.result);
  }
  // The title-bar close button counts as OK.
  AnswerDialog<ui::TF_Add>([](ui::TF_Add& dialog) {
    dialog.Edit1->setText("arc");
    dialog.ListBox1->addItem("/f/b");
    // close() is what the title-bar button triggers.
    dialog.close();
  });
  EXPECT_EQ(ui::ShowAddDialog(), "arc\r\n/f/b\r\n");
}

TEST_F(UiMainWindowTest, ExtractDialogReturnsTheDirectoryOnlyThroughOk) {
  AnswerDialog<ui::TF_Extract>([](ui::TF_Extract& dialog) {
    // The directory box starts on the current directory.
    EXPECT_EQ(dialog.DE1->text(), QDir::currentPath());
    dialog.DE1->setText("/any/where");
    dialog.Button1->click();
  });
  EXPECT_EQ(ui::ShowExtractDialog(), "/any/where");
  AnswerDialog<ui::TF_Extract>([](ui::TF_Extract& dialog) {
    // An emptied box gives "" even through Button1, and closing gives "" as well.
    dialog.DE1->clear();
    dialog.Button1->click();
  });
  EXPECT_EQ(ui::ShowExtractDialog(), "");
  AnswerDialog<ui::TF_Extract>([](ui::TF_Extract& dialog) { dialog.close(); });
  EXPECT_EQ(ui::ShowExtractDialog(), "");
}

TEST_F(UiMainWindowTest, OpenListsOrKeepsThePreviousArchive) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  // locked.qvx is made with -psecret, so opening it needs that password.
  ASSERT_TRUE(RunCommand({"b", "-psecret", WinPath("locked.qvx"), WinPath("src\\*.txt")}));

  openAnswer = std::nullopt;  // cancelled: nothing runs
  Main().Open1Click();
  EXPECT_EQ(Main().CurrentArchiveName(), "");

  // The open dialog answers with a native path; the window keeps the Windows form as its current
  // name, while the caption shows the native one.
  openAnswer = QString::fromStdString(NativePath("one.qvx"));
  Main().Open1Click();
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(Main().windowTitle().toStdString(), "QVX32 Windows | " + NativePath("one.qvx"));
  const std::vector<std::string> oneRows = GridRows();
  EXPECT_EQ(oneRows, RowsListedByCommand(WinPath("one.qvx")));

  // Refused without the password: the name, the caption and the rows stay.
  openAnswer = QString::fromStdString(NativePath("locked.qvx"));
  Main().Open1Click();
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(Main().windowTitle().toStdString(), "QVX32 Windows | " + NativePath("one.qvx"));
  EXPECT_EQ(GridRows(), oneRows);

  // With the password from the Options window it opens.
  Options().CheckBox2->setChecked(true);
  // The password typed with blanks around it still opens the archive made with secret, so the
  // blanks are not taken as part of it.
  Options().Edit2->setText(" secret ");
  Main().Open1Click();
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("locked.qvx"));
  EXPECT_EQ(GridRows(), RowsListedByCommand(WinPath("locked.qvx"), {"-psecret"}));
}

// A file manager starts the window on an archive by its name, which may be relative to the
// current directory: the archive is listed and becomes the current one under its full name.
TEST_F(UiMainWindowTest, OpenArchiveByNameListsItUnderItsFullName) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\*.txt")}));
  // The scratch directory stays current for the rest of the test, so the bare name resolves inside
  // it.
  const CurrentDirectoryScope here(NativePath());

  Main().OpenArchive(QStringLiteral("one.qvx"));
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(Main().windowTitle().toStdString(), "QVX32 Windows | " + NativePath("one.qvx"));
  const std::vector<std::string> rows = GridRows();
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows, RowsListedByCommand(WinPath("one.qvx")));

  // A name that names no archive leaves the current archive as it was.
  Main().OpenArchive(QStringLiteral("missing.qvx"));
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(GridRows(), rows);
}

TEST_F(UiMainWindowTest, ExtractWritesTheFilesOrNothingWhenCancelled) {
  AddThroughWindow(NativePath("x.qvx"), {"src/a.txt", "src/b.txt"});
  // An empty answer cancels, and nothing is written.
  extractAnswer = "";
  Main().Extract1Click();
  EXPECT_FALSE(FileExists("out/a.txt"));

  MakeDirNative("out");
  extractAnswer = NativePath("out");
  // The mask b* in the Options window limits the extraction to b.txt.
  Options().Edit1->setText("b*");
  Main().Extract1Click();
  EXPECT_EQ(ListNative("out"), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(ReadNative("out/b.txt"), ReadNative("src/b.txt"));
  EXPECT_FALSE(Memo().isVisible());
}

TEST_F(UiMainWindowTest, DeleteFromThePopupMenuRemovesTheCurrentRow) {
  // Before any archive: nothing, silently.
  Main().Deletefromarchive1->trigger();
  EXPECT_EQ(beeps, 0);

  AddThroughWindow(NativePath("d.qvx"), {"src/a.txt", "src/b.txt"});
  ASSERT_EQ(GridRows().size(), 2u);
  // b.txt is made current and then deleted; the grid afterwards matches a fresh listing of the
  // archive.
  SelectRowNamed("b.txt");
  Main().Deletefromarchive1->trigger();
  EXPECT_EQ(GridRows(), RowsListedByCommand(WinPath("d.qvx")));
  ASSERT_EQ(GridRows().size(), 1u);
  EXPECT_EQ(Main().SG1->Cell(0, 1), "a.txt");

  // A row whose name is blank: a beep and nothing else.
  Main().SG1->SetRowCount(3);
  Main().SG1->setCurrentCell(1, 0);
  Main().Deletefromarchive1->trigger();
  EXPECT_EQ(beeps, 1);
}

TEST_F(UiMainWindowTest, SplitAndMergeGiveBackTheFile) {
  WriteNative("big.bin", MakeBytes(2500, 3));
  // A part size of 1000 for 2500 bytes; the checks need parts 1 and 2 and big.bin itself at no
  // more than 1000 bytes.
  Options().SpinEdit1->setValue(1000);
  openAnswer = QString::fromStdString(NativePath("big.bin"));
  Main().Spitfile1Click();
  EXPECT_TRUE(FileExists("big.bin1"));
  EXPECT_TRUE(FileExists("big.bin2"));
  EXPECT_LE(ReadNative("big.bin").size(), 1000u);

  // Merge asks through the same open dialog, whose answer still names big.bin; the parts are gone
  // afterwards.
  Main().MergeFile1Click();
  EXPECT_EQ(ReadNative("big.bin"), MakeBytes(2500, 3));
  EXPECT_FALSE(FileExists("big.bin1"));
  EXPECT_FALSE(Memo().isVisible());
}

TEST_F(UiMainWindowTest, HelpShowsExactlyTheUsageText) {
  AddThroughWindow(NativePath("h.qvx"), {"src/a.txt"});
  Main().Help1Click();
  QStringList usage;
  // The fixture holds the expected usage text line by line, and each line is turned into a
  // QString.
  for (const std::string& line : test::FixtureLines("usage-posix.txt"))
    usage << ui::ToQString(line);
  EXPECT_EQ(Memo().Lines(), usage);
  EXPECT_TRUE(Memo().isVisible());
}

TEST_F(UiMainWindowTest, ErrorEventsShowTheMessagesWindow) {
  // A listed file that is gone by the time it is added: reported, the others added.
  AddThroughWindow(NativePath("e.qvx"), {"src/a.txt", "src/gone.txt"});
  EXPECT_TRUE(Memo().isVisible());
  EXPECT_TRUE(Memo().Lines().join('\n').contains("gone.txt"));
  // Only a.txt made it into the archive.
  EXPECT_EQ(GridRows().size(), 1u);
  // The missing file is a message in the window, not a shown error.
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(UiMainWindowTest, AnAbandonedCommandShowsItsTextAndTheProgramGoesOn) {
  // A split size typed with a decimal separator is no number for the command processor.
  WriteNative("big.bin", MakeBytes(2500, 3));
  // The text goes into the spin box's own line edit, so the command receives 1.5 as typed.
  Options().SpinEdit1->findChild<QLineEdit*>()->setText("1.5");
  openAnswer = QString::fromStdString(NativePath("big.bin"));
  Main().Spitfile1Click();
  ASSERT_EQ(shownErrors.size(), 1u);
  EXPECT_NE(shownErrors[0].find("1.5"), std::string::npos);
  EXPECT_TRUE(Memo().isVisible());
  // The abandoned split leaves big.bin unchanged, and the add after it still works.
  EXPECT_EQ(ReadNative("big.bin"), MakeBytes(2500, 3));

  AddThroughWindow(NativePath("after.qvx"), {"src/a.txt"});
  EXPECT_EQ(GridRows().size(), 1u);
}

TEST_F(UiMainWindowTest, CancellingTheProgressLeavesTheArchiveAsItWas) {
  AddThroughWindow(NativePath("c.qvx"), {"src/a.txt"});
  const Bytes before = ReadNative("c.qvx");
  // 4 << 20 is 4,194,304 bytes.
  WriteNative("src/large.bin", MakeBytes(4 << 20, 11));
  // The timer fires during the add's event processing and cancels the progress dialog if one
  // exists; with none it does nothing.
  QTimer::singleShot(0, &Main(), [this] {
    if (auto* progress = Main().findChild<QProgressDialog*>()) progress->cancel();
  });
  AddThroughWindow(NativePath("c.qvx"), {"src/large.bin"});
  ASSERT_EQ(shownErrors, std::vector<std::string>{texts::kOperationCancelled});
  // The archive is byte for byte as before, and nothing but c.qvx and src is left in the scratch
  // directory.
  EXPECT_EQ(ReadNative("c.qvx"), before);
  EXPECT_EQ(ListNative(), (std::vector<std::string>{"c.qvx", "src"}));
}

TEST_F(UiMainWindowTest, OpeningAFileThatIsNoArchiveShowsTheEnginesReason) {
  WriteNative("junk.qvx", "this is not an archive at all, only some text");
  openAnswer = QString::fromStdString(NativePath("junk.qvx"));
  Main().Open1Click();
  EXPECT_EQ(shownErrors, std::vector<std::string>{texts::kArchiveCorrupted});
  // A refused file does not become the current archive.
  EXPECT_EQ(Main().CurrentArchiveName(), "");
  EXPECT_TRUE(Memo().isVisible());
  EXPECT_TRUE(
      Memo().Lines().contains(ui::ForDisplay(texts::kLineInvalidArchive + WinPath("junk.qvx"))));
}

TEST_F(UiMainWindowTest, AFailedCommandKeepsItsMessagesVisible) {
  ASSERT_TRUE(RunCommand({"b", "-psecret", WinPath("locked.qvx"), WinPath("src\\a.txt")}));
  WriteNative("junk.qvx", "this is not an archive at all, only some text");
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string line;  // a line the messages window shows afterwards
  };
  const std::vector<Case> cases = {
      {"extract refused before any archive is open",
       [this] {
         extractAnswer = NativePath("out");
         Main().Extract1Click();
       },
       texts::kInvalidArchiveName},
      {"add refused without the password",
       [this] { AddThroughWindow(NativePath("locked.qvx"), {"src/b.txt"}); }, texts::kUsePassword},
      {"add to a file that is no archive",
       [this] { AddThroughWindow(NativePath("junk.qvx"), {"src/b.txt"}); },
       texts::kLineInvalidArchive + WinPath("junk.qvx")},
      {"split of a missing file",
       [this] {
         openAnswer = QString::fromStdString(NativePath("missing.bin"));
         Main().Spitfile1Click();
       },
       texts::kFileNotFound + WinPath("missing.bin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hiding before each case shows that the case itself made the window visible.
    Memo().Hide();
    c.run();
    EXPECT_TRUE(Memo().isVisible());
    EXPECT_TRUE(Memo().Lines().contains(ui::ForDisplay(c.line)))
        << Memo().Lines().join('\n').toStdString();
  }
  // A command that succeeds hides them again.
  AddThroughWindow(NativePath("fine.qvx"), {"src/a.txt"});
  // A successful add hides the messages again.
  EXPECT_FALSE(Memo().isVisible());
}

TEST_F(UiMainWindowTest, PlacementStaysTheSameAcrossRunsWhenTheBorderComesLate) {
  // The window manager puts its border around the window only after the window is shown, so the
  // stored outer rectangle is read back before the border is known.
  const QMargins border(4, 24, 4, 4);
  // framed lives until the end of the test and is shared by every run's frame measurer.
  bool framed = false;
  // Applied at each new run: the measurer reports no border until framed is set, so the border
  // shows up only after the window is shown.
  auto lateBorder = [&framed, border](ui::TProgramWindows& windows) {
    framed = false;
    windows.F_QVX->Storage().MeasureFrame = [&framed, border](const QWidget&) {
      return framed ? std::optional<QMargins>(border) : std::nullopt;
    };
  };
  std::vector<QRect> placements;
  std::vector<std::string> stored;
  for (int run = 0; run < 3; ++run) {
    NewRun(lateBorder);
    // Setting framed after NewRun means the border is known only from activation on.
    framed = true;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&Main(), &activate);
    // Only the first run moves and resizes; the later runs restore what was stored.
    if (run == 0) Main().setGeometry(40, 60, 600, 400);  // moved and resized by the user
    placements.push_back(Main().geometry());
    Main().close();
    const std::string settings = SettingsText();
    const auto at = settings.find("NormPos=");
    ASSERT_NE(at, std::string::npos);
    // Keeps the NormPos entry up to its line end.
    stored.push_back(settings.substr(at, settings.find('\n', at) - at));
  }
  // Read as left, top, right and bottom of the outer rectangle: 40 - 4 = 36, 60 - 24 = 36, 36 + 4
  // + 600 + 4 = 644, and 36 + 24 + 400 + 4 = 464.
  EXPECT_EQ(stored[0], "NormPos=36,36,644,464");
  EXPECT_EQ(placements[1], QRect(40, 60, 600, 400));
  // Runs 2 and 3 restore the same placement, and run 3 stores what run 1 stored, so the border is
  // not added again on each round trip.
  EXPECT_EQ(placements[2], placements[1]);
  EXPECT_EQ(stored[2], stored[0]);
}

TEST_F(UiMainWindowTest, ColumnZeroTakesUpAChangeOfWidth) {
  const int dateWidth = Main().SG1->columnWidth(1);
  Main().resize(600, 346);
  const int narrow = Main().SG1->columnWidth(0);
  // Column 0 is the frame width less 35, the date column, 90 and the 38 of column 3.
  EXPECT_EQ(narrow, Main().frameGeometry().width() - 35 - dateWidth - 90 - 38);
  Main().resize(700, 346);
  // 100 more pixels of width all go to column 0, and the other columns keep theirs.
  EXPECT_EQ(Main().SG1->columnWidth(0), narrow + 100);
  EXPECT_EQ(Main().SG1->columnWidth(1), dateWidth);
  EXPECT_EQ(Main().SG1->columnWidth(3), 38);
}

TEST_F(UiMainWindowTest, GridShowsWholeDatesGroupedSizesAndSortsByTheHeading) {
  WriteNative("src/big.bin", MakeBytes(1234567, 5));
  WriteNative("src/c.txt", std::string(20, 'c'));
  AddThroughWindow(NativePath("g.qvx"), {"src/a.txt", "src/big.bin", "src/c.txt"});
  ui::TStringGrid& grid = *Main().SG1;
  ASSERT_EQ(GridRows().size(), 3u);
  // item counts data rows from 0 while Cell counts the headings as row 0, so item(1, 2) and
  // Cell(2, 2) both name big.bin's size, the second file added.
  const QTableWidgetItem* size = grid.item(1, 2);
  EXPECT_EQ(size->text(), "1,234,567");
  EXPECT_EQ(grid.Cell(2, 2), "1234567") << "the cell keeps the written text";
  EXPECT_TRUE(size->textAlignment() & Qt::AlignRight);
  const QString date = grid.item(0, 1)->text();
  // The date text plus 6 pixels has to fit the date column, so whole dates show without cutting.
  EXPECT_LE(grid.fontMetrics().horizontalAdvance(date) + 6, grid.columnWidth(1))
      << date.toStdString();

  auto column = [&grid](int c) {
    std::vector<std::string> cells;
    for (int row = 1; row < grid.RowCount(); ++row) {
      // Rows with a blank name are left out.
      if (!grid.Cell(0, row).empty()) cells.push_back(grid.Cell(c, row));
    }
    return cells;
  };
  // 20, 3000 and 1234567 in this order are a numeric sort; sorted as text, 1234567 would come
  // first.
  grid.horizontalHeader()->sectionClicked(2);  // as a click on " Size" does
  EXPECT_EQ(column(2), (std::vector<std::string>{"20", "3000", "1234567"})) << "numbers, not text";
  // A second click on the same heading reverses the order.
  grid.horizontalHeader()->sectionClicked(2);
  EXPECT_EQ(column(2), (std::vector<std::string>{"1234567", "3000", "20"}));
  grid.horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(column(0), (std::vector<std::string>{"a.txt", "big.bin", "c.txt"}));
  // Dates written year first sort as they are written.
  grid.horizontalHeader()->sectionClicked(1);
  std::vector<std::string> dates = column(1);
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
  // A new listing keeps the chosen order.
  grid.horizontalHeader()->sectionClicked(2);
  AddThroughWindow(NativePath("g.qvx"), {"src/b.txt"});
  // The new b.txt with 1200 bytes takes its place in the numeric order kept from before.
  EXPECT_EQ(column(2), (std::vector<std::string>{"20", "1200", "3000", "1234567"}));
}

TEST_F(UiMainWindowTest, StatusLinesTellWhatWasDoneAndTheTotals) {
  AddThroughWindow(NativePath("s.qvx"), {"src/a.txt", "src/b.txt"});
  const QString status = Main().StatusText->text();
  EXPECT_TRUE(status.startsWith("Added to s.qvx: 2 files in ")) << status.toStdString();
  const QString totals = Main().TotalsText->text();
  // 4,200 is 3000 + 1200, written with grouping.
  EXPECT_TRUE(totals.startsWith("2 files, 4,200 bytes, packed ")) << totals.toStdString();
  EXPECT_TRUE(totals.contains("ratio")) << totals.toStdString();

  MakeDirNative("out");
  extractAnswer = NativePath("out");
  Main().Extract1Click();
  EXPECT_TRUE(Main().StatusText->text().contains(": 2 files in "))
      << Main().StatusText->text().toStdString();
}

TEST_F(UiMainWindowTest, DeleteActsOnEverySelectedRowAfterAQuestion) {
  WriteNative("src/c.txt", std::string(20, 'c'));
  AddThroughWindow(NativePath("d.qvx"), {"src/a.txt", "src/b.txt", "src/c.txt"});
  ui::TStringGrid& grid = *Main().SG1;
  grid.selectRow(0);
  // Rows 0 and 2, a.txt and c.txt, are selected together, which is the two the question counts.
  grid.selectionModel()->select(grid.model()->index(2, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Answering no leaves all three rows.
  confirmAnswer = false;
  Main().Deletefromarchive1->trigger();
  ASSERT_EQ(questions, std::vector<QString>{"Delete 2 files from the archive?"});
  EXPECT_EQ(GridRows().size(), 3u) << "answered no: nothing deleted";

  confirmAnswer = true;
  // The Delete key of the grid is the pop-up item's key.
  EXPECT_EQ(Main().Deletefromarchive1->shortcut(), QKeySequence(QKeySequence::Delete));
  Main().Deletefromarchive1->trigger();
  EXPECT_EQ(GridRows(), RowsListedByCommand(WinPath("d.qvx")));
  ASSERT_EQ(GridRows().size(), 1u);
  // Only b.txt, the unselected middle row, remains.
  EXPECT_EQ(grid.Cell(0, 1), "b.txt");
  EXPECT_TRUE(Main().StatusText->text().startsWith("Deleted from"))
      << Main().StatusText->text().toStdString();
}

TEST_F(UiMainWindowTest, WhatNeedsAnArchiveIsGreyedUntilOneIsOpen) {
  EXPECT_FALSE(Main().Extract1->isEnabled());
  EXPECT_FALSE(Main().Deletefromarchive1->isEnabled());
  EXPECT_TRUE(Main().Addtoarchive1->isEnabled()) << "adding also makes a new archive";
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  openAnswer = QString::fromStdString(NativePath("one.qvx"));
  Main().Open1Click();
  EXPECT_TRUE(Main().Extract1->isEnabled());
  EXPECT_TRUE(Main().Deletefromarchive1->isEnabled());
  EXPECT_EQ(Main().Open1->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(Main().Help1->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(UiMainWindowTest, EnterOrADoubleClickOpensTheRowsFileWithTheDesktop) {
  AddThroughWindow(NativePath("o.qvx"), {"src/a.txt", "src/b.txt"});
  SelectRowNamed("b.txt");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return on the grid opens the current row's file: an extracted copy under the temp directory
  // holding the archived bytes.
  QApplication::sendEvent(Main().SG1, &enter);
  ASSERT_EQ(openedWithDesktop.size(), 1u);
  EXPECT_TRUE(openedWithDesktop[0].endsWith("/b.txt"));
  EXPECT_EQ(ReadAbsolute(openedWithDesktop[0]), ReadNative("src/b.txt"));
  EXPECT_NE(openedWithDesktop[0].toStdString().find(QDir::tempPath().toStdString()),
            std::string::npos);
  // Emitting doubleClicked with row 0's index acts as a double click on it and opens a.txt.
  emit Main().SG1->doubleClicked(Main().SG1->model()->index(0, 0));
  ASSERT_EQ(openedWithDesktop.size(), 2u);
  EXPECT_TRUE(openedWithDesktop[1].endsWith("/a.txt"));
}

TEST_F(UiMainWindowTest, ARefusedOpenAsksForThePasswordAndTriesAgain) {
  ASSERT_TRUE(RunCommand({"b", "-psecret", WinPath("locked.qvx"), WinPath("src\\*.txt")}));
  openAnswer = QString::fromStdString(NativePath("locked.qvx"));
  passwordAnswer = std::nullopt;  // cancelled
  Main().Open1Click();
  // One password question for each refused open.
  EXPECT_EQ(passwordQuestions, 1);
  EXPECT_EQ(Main().CurrentArchiveName(), "");

  // The password answered here is used for this open only.
  passwordAnswer = "secret";
  Main().Open1Click();
  EXPECT_EQ(passwordQuestions, 2);
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("locked.qvx"));
  EXPECT_EQ(GridRows(), RowsListedByCommand(WinPath("locked.qvx"), {"-psecret"}));
  // Not stored: the Options window still has no password.
  EXPECT_FALSE(Options().CheckBox2->isChecked());
  EXPECT_EQ(Options().Edit2->text(), "");
  // The archive's later commands use it.
  MakeDirNative("out");
  extractAnswer = NativePath("out");
  // The extraction writes both files with no further question.
  Main().Extract1Click();
  EXPECT_EQ(ListNative("out"), (std::vector<std::string>{"a.txt", "b.txt"}));
  // A file that is no archive asks nothing.
  WriteNative("junk.qvx", "this is not an archive at all, only some text");
  openAnswer = QString::fromStdString(NativePath("junk.qvx"));
  Main().Open1Click();
  // junk.qvx is refused for another reason, so no question is asked and the count stays at 2.
  EXPECT_EQ(passwordQuestions, 2);
}

TEST_F(UiMainWindowTest, DialogsStartWhereTheUserLastWasAndSplitShowsAllFiles) {
  WriteNative("deep/big.bin", MakeBytes(2500, 3));
  openAnswer = QString::fromStdString(NativePath("deep/big.bin"));
  // The split dialog is answered with deep/big.bin; the open and merge dialogs after it start in
  // deep, and the second element of each start tells whether the dialog starts on archives.
  Main().Spitfile1Click();
  openAnswer = std::nullopt;
  Main().Open1Click();
  Main().MergeFile1Click();
  ASSERT_EQ(openDialogStarts.size(), 3u);
  EXPECT_FALSE(openDialogStarts[0].second) << "split starts on all files";
  EXPECT_TRUE(openDialogStarts[1].second) << "open starts on archives";
  EXPECT_FALSE(openDialogStarts[2].second) << "merge starts on all files";
  EXPECT_EQ(openDialogStarts[1].first.toStdString(), NativePath("deep"));
  EXPECT_EQ(openDialogStarts[2].first.toStdString(), NativePath("deep"));
}

// Drops local files on the main window as a file manager does.
void DropFiles(QWidget& window, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  data.setUrls(urls);
  // The window takes the drop only when it has taken the drag on entering.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  // An assertion in a void helper returns from DropFiles, so the drop is not sent when the drag
  // was refused.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
}

TEST_F(UiMainWindowTest, DroppedArchiveOpensAndDroppedFilesGoThroughTheAddDialog) {
  ASSERT_TRUE(RunCommand({"b", WinPath("one.qvx"), WinPath("src\\a.txt")}));
  DropFiles(Main(), {QString::fromStdString(NativePath("one.qvx"))});
  EXPECT_EQ(Main().CurrentArchiveName(), WinPath("one.qvx"));
  EXPECT_EQ(GridRows().size(), 1u);

  // Files and a folder: the Add dialog starts with the open archive and every file of the folder.
  WriteNative("tree/x.txt", "x");
  WriteNative("tree/sub/y.txt", "y");
  // addAnswer already names the open archive and all three files, as the dialog would return them
  // after the drop.
  addAnswer = NativePath("one.qvx") + "\r\n" + NativePath("src/b.txt") + "\r\n" +
              NativePath("tree/x.txt") + "\r\n" + NativePath("tree/sub/y.txt") + "\r\n";
  DropFiles(Main(), {QString::fromStdString(NativePath("src/b.txt")),
                     QString::fromStdString(NativePath("tree"))});
  EXPECT_EQ(addDialogStart.first.toStdString(), NativePath("one.qvx"));
  // The files the dialog started with are sorted before the comparison, so their order does not
  // matter.
  QStringList started = addDialogStart.second;
  started.sort();
  EXPECT_EQ(started, (QStringList{QString::fromStdString(NativePath("src/b.txt")),
                                  QString::fromStdString(NativePath("tree/sub/y.txt")),
                                  QString::fromStdString(NativePath("tree/x.txt"))}));
  // One file before, three added: four rows.
  EXPECT_EQ(GridRows().size(), 4u);
}

TEST_F(UiMainWindowTest, DraggedRowsCarryTheirExtractedFiles) {
  AddThroughWindow(NativePath("r.qvx"), {"src/a.txt", "src/b.txt"});
  ASSERT_TRUE(Main().SG1->FilesForDrag);
  // FilesForDrag takes grid rows 1 and 2 and gives one local file URL for each, holding that row's
  // archived bytes under the file's own name.
  const QList<QUrl> files = Main().SG1->FilesForDrag({1, 2});
  ASSERT_EQ(files.size(), 2);
  for (const QUrl& url : files) {
    const std::string name = url.fileName().toStdString();
    EXPECT_EQ(ReadAbsolute(url.toLocalFile()), ReadNative("src/" + name));
  }
}
TEST_F(UiMainWindowTest, AboutMailLabelOpensTheLink) {
  std::vector<QString> opened;
  // OpenLink is replaced, so each click records the link instead of opening it.
  About().OpenLink = [&opened](const QString& link) { opened.push_back(link); };
  About().Label4->setText("someone@example.org");
  About().Label4Click();
  About().Label4->setText("https://example.org");
  About().Label4Click();
  // A bare address gets the MailTo: prefix, and the https text is passed on as it is.
  EXPECT_EQ(opened, (std::vector<QString>{"MailTo:someone@example.org", "https://example.org"}));
  Main().About2Click();
  EXPECT_TRUE(About().isVisible());
  EXPECT_EQ(About().windowTitle(), "About QVX32W");
}

}  // namespace
}  // namespace qvx::test
