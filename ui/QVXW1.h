#pragma once
// The main window "QVX32 Windows": the listing grid of the current archive and the menu commands.
// What each menu command runs, and what the window shows around it, is decided by
// frontend::TMainWindowCommands; this window draws, asks through Qt's dialogs, shows progress and
// the status line.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandProcessor.h"
#include "frontend/MainMenu.h"
#include "frontend/MainWindowCommands.h"
#include "ui/FormStorage.h"
#include "ui/StringGrid.h"

namespace qvx::ui {

class TF_Memo;
class TF_Options;
class TF_About;

// What the main window asks of the user and the desktop; the tests put their own answers here.
struct TMainWindowServices {
  // The Add dialog, starting with the archive name and files given: the archive name and the
  // chosen files as CR LF ended lines, or empty.
  std::function<std::string(const QString& archive, const QStringList& files)> ShowAddDialog;
  // The Extract dialog: the chosen directory, or empty.
  std::function<std::string()> ShowExtractDialog;
  // The file-open dialog, starting in the directory on the archive filter (or on all files): the
  // chosen name, or nothing when cancelled.
  std::function<std::optional<QString>(const QString& initialDir, bool archives)> RunOpenDialog;
  // Asks for the password of the archive in a masked entry: nothing when cancelled.
  std::function<std::optional<QString>(const QString& archive)> AskPassword;
  // Asks a yes-or-no question.
  std::function<bool(const QString& question)> Confirm;
  // Opens a file with the desktop's default program for its type.
  std::function<void(const QString& file)> OpenWithDesktop;
  std::function<void()> Beep;
  // Shows the text of an operation that was abandoned.
  TErrorReporter ShowException;
};

class TF_QVX final : public QMainWindow {
  Q_OBJECT

 public:
  TF_QVX();
  ~TF_QVX() override;

  // Joins the windows created after the main window; the command processor writes to F_Memo and
  // to the grid from then on.
  void Attach(TF_Memo& memo, TF_Options& options, TF_About& about);

  TMainWindowServices Services;

  // Appends the command word for the letter ('a', 'e' or 's') and the switch words that the
  // Options window asks for; nothing for any other letter.
  void AddCommandWords(char letter);
  // Appends the file mask of the Options window unless it is empty or "*.*".
  void AddFileMask();

  // Lists the archive (a file name of this system, relative to the current directory or not) in
  // the grid and makes it the current archive under its full name, as Open does with a chosen
  // file; a refusal for want of a password asks for it. True when the archive is listed.
  bool OpenArchive(const QString& fileName);

  CommandProcessor& Processor() { return commands_->Processor(); }
  std::vector<std::string>& ParamList() { return commands_->ParamList(); }
  const std::string& CurrentArchiveName() const { return commands_->CurrentArchiveName(); }
  // The section of the settings file that keeps the window's placement.
  TFormStorage& Storage() { return storage_; }

  TStringGrid* SG1;
  QMenu* PopupMenu1;
  QAction* Deletefromarchive1;
  QAction* Open1;
  QAction* Extract1;
  QAction* Addtoarchive1;
  QAction* Spitfile1;
  QAction* MergeFile1;
  QAction* Last1;
  QAction* Exit1;
  QAction* Options1;
  QAction* Help1;
  QAction* About2;
  // Under the grid: what the last command did, and the totals of the listed archive.
  QLabel* StatusText;
  QLabel* TotalsText;

 public slots:
  void Open1Click();
  void Extract1Click();
  void Addtoarchive1Click();
  void Spitfile1Click();
  void MergeFile1Click();
  void Last1Click();
  void Exit1Click();
  void Options1Click();
  void Help1Click();
  void About2Click();
  void Deletefromarchive1Click();
  // Extracts the row's file into a scratch directory and opens it with the desktop's program.
  void OpenRow(int gridRow);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A menu item's action and the handler that runs when it is chosen.
  struct MenuBinding {
    QAction** action;
    void (TF_QVX::*slot)();
  };
  MenuBinding BindingOf(frontend::TMenuCommand command);
  // The services of the window's commands, made from the window's own ones.
  frontend::TMainWindowServices CommandServices();
  // Greys what needs an open archive while there is none.
  void UpdateActions();
  // Extracts the entries of the rows into a new scratch directory without their paths; the
  // extracted files, or nothing when the extraction failed.
  QList<QUrl> ExtractRows(const std::vector<int>& gridRows);
  // After each command: the progress closed; the status line tells what was done, to how many
  // files and how long it took.
  void CommandDone(const frontend::TCommandOutcome& outcome);
  void ShowTotals();
  void ReportProgress(const std::string& text, int percent);

  void LoadSection();
  void SaveSection();

  std::unique_ptr<frontend::TMainWindowCommands> commands_;
  TF_Memo* memo_ = nullptr;
  TF_Options* options_ = nullptr;
  TF_About* about_ = nullptr;

  TFormStorage storage_;
  bool loaded_ = false;
  std::unique_ptr<QProgressDialog> progress_;
  // Files extracted for opening or dragging, removed when the program ends.
  std::vector<std::unique_ptr<QTemporaryDir>> scratch_;
  int filesDone_ = 0;  // files the running command extracted
  struct Totals {
    int files = 0;
    std::int64_t bytes = 0;
    std::int64_t packed = 0;
  };
  std::optional<Totals> firstOpened_;  // of the archive as the running command first opened it
  Totals opened_;                      // of the archive as the running command last opened it
  std::optional<Totals> listed_;       // of the archive the grid lists
};

}  // namespace qvx::ui
