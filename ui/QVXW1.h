#pragma once
// The main window "QVX32 Windows": the listing grid of the current archive and the menu commands.
// Every command is built as the words of a command line in the command processor's ParamList and
// run through ExecuteCommand; the window decides only which words, which dialogs first, and what
// to show afterwards.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QProgressDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandProcessor.h"
#include "ui/FormStorage.h"
#include "ui/StringGrid.h"

namespace qvx::ui {

class TF_Memo;
class TF_Options;
class TF_About;

// What the main window asks of the user and the desktop; the tests put their own answers here.
struct TMainWindowServices {
  // The Add dialog: the archive name and the chosen files as CR LF ended lines, or empty.
  std::function<std::string()> ShowAddDialog;
  // The Extract dialog: the chosen directory, or empty.
  std::function<std::string()> ShowExtractDialog;
  // The file-open dialog, starting in the directory: the chosen name, or nothing when cancelled.
  std::function<std::optional<QString>(const QString& initialDir)> RunOpenDialog;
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

  CommandProcessor& Processor() { return *processor_; }
  std::vector<std::string>& ParamList() { return processor_->ParamList; }
  const std::string& CurrentArchiveName() const { return currentArchive_; }
  const QString& OpenDialogInitialDir() const { return openDialogInitialDir_; }
  // The section of the settings file that keeps the window's placement.
  TFormStorage& Storage() { return storage_; }

  // Opens the archive (a file name of this system, relative to the current directory or not) as
  // the current one and lists it, as "Open archive" does with the name chosen in its dialog.
  void OpenArchive(const QString& fileName);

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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Runs the command in ParamList. Error events reported meanwhile are added to the messages
  // window, which is then shown. Nothing when an exception abandoned the command: its text has
  // been shown in a message box.
  std::optional<bool> Execute(bool useFileList);
  // Shows the messages window, runs the command and hides the window again only when the command
  // succeeded: a refusal, reported errors or an abandoned command keep its messages visible.
  std::optional<bool> RunWithMessages(bool useFileList);

  // Lists the current archive again, under a caption naming it.
  std::optional<bool> Relist(bool passwordBeforeName);
  void AppendPasswordWord();
  void SetArchiveCaption();
  void ReportProgress(const std::string& text, int percent);

  void LoadSection();
  void SaveSection();

  std::unique_ptr<CommandProcessor> processor_;
  TF_Memo* memo_ = nullptr;
  TF_Options* options_ = nullptr;
  TF_About* about_ = nullptr;

  std::string currentArchive_;  // Windows form
  QString openDialogInitialDir_;
  TFormStorage storage_;
  bool loaded_ = false;
  bool busy_ = false;  // a command runs; events are processed for painting and progress only
  std::vector<std::string> errorEvents_;
  // True when the last command was refused, reported errors or was abandoned.
  bool lastFailed_ = false;
  std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace qvx::ui
