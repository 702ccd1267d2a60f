#pragma once
// The main window's menu commands apart from any toolkit. A front end owns one TMainWindowCommands
// beside its main window, gives it the dialogs and desktop services (TMainWindowServices), and
// calls one member per menu item; the member decides which dialogs run, which words go to the
// command processor, when the messages window shows and hides, and what a refusal, an error, an
// abandoned command or a cancelled dialog leads to. The window only draws.
//
// Names going in and out of the services are native on this system (what dialogs show); the
// current archive name and the command words are in Windows form.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandProcessor.h"
#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"
#include "frontend/CommandWords.h"
#include "frontend/FileDialogs.h"
#include "frontend/OptionSettings.h"
#include "frontend/SettingsSection.h"

namespace qvx::frontend {

// What one command did, for the window's status line.
struct TCommandOutcome {
  // The command word's letter as the processor read it; ' ' when there was none.
  char command = ' ';
  // Nothing when an exception abandoned the command.
  std::optional<bool> result;
  // Refused, errors reported, or abandoned.
  bool failed = false;
  // False for the listing that follows Add and Delete: the status line keeps telling about them.
  bool report = true;
  // How long the command ran.
  double seconds = 0;
};

// What the commands ask of the window and the desktop. Every member must be set.
struct TMainWindowServices {
  // The options as the Options window's controls hold them now.
  std::function<TOptionValues()> ReadOptions;
  // The Add dialog, starting with the archive name and files given: the archive name and the
  // chosen files as CR LF ended lines, or an empty text.
  std::function<std::string(const std::string& archive, const std::vector<std::string>& files)>
      ShowAddDialog;
  // The Extract dialog: the chosen directory, or an empty text.
  std::function<std::string()> ShowExtractDialog;
  // The main window's file-open dialog (OpenArchive or OpenAnyFile), starting in the directory:
  // the chosen name, or nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& initialDir, TFileDialog dialog)>
      RunOpenDialog;
  // Asks for the password of the archive, masked: nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& archive)> AskPassword;
  // A yes-or-no question.
  std::function<bool(const std::string& question)> Confirm;
  // The system beep.
  std::function<void()> Beep;
  // Shows the text of a command that was abandoned (a message box); the program goes on.
  std::function<void(const std::string& text)> ShowException;
  std::function<void(const std::string& caption)> SetCaption;
  // The current archive is listed in the grid again, or the current archive changed: the window
  // may sort the rows again and grey what needs an archive.
  std::function<void()> ArchiveListed;
  // Each engine object a command creates, so the window can follow its progress. Optional.
  std::function<void(TZLBArchive&)> EngineCreated;
  // After each command. Optional.
  std::function<void(const TCommandOutcome&)> CommandDone;
};

// Shown for a command that ended by an error without a text of its own.
inline constexpr const char* kCommandAbandoned = "The command ended before it was done.";

class TMainWindowCommands {
 public:
  // The processor writes into `messages` and `grid`, which must outlive this object.
  TMainWindowCommands(MessagesWindow& messages, ListingGrid& grid);
  ~TMainWindowCommands();
  TMainWindowCommands(const TMainWindowCommands&) = delete;
  TMainWindowCommands& operator=(const TMainWindowCommands&) = delete;

  TMainWindowServices Services;

  CommandProcessor& Processor() { return *processor_; }
  std::vector<std::string>& ParamList() { return processor_->ParamList; }
  // The archive the window works on, in Windows form; empty at start.
  const std::string& CurrentArchiveName() const { return currentArchive_; }
  // True when the current archive name is not blank: Extract and Delete have something to act on.
  bool ArchiveOpen() const;
  // A command is running (its progress lets window events through); menu commands do nothing.
  bool Busy() const { return busy_; }
  // The lines the last command wrote into the messages window (after its own clearing, if any).
  const std::vector<std::string>& CommandLines() const;

  // The directory in which the open dialog starts before the user has chosen any file in this
  // run (native); the current directory at start, kept in the main window's section.
  std::string OpenDialogInitialDir;
  // The main window's own key of its section, after its placement.
  void LoadKeys(const TSettingsSection& section);
  void SaveKeys(TSettingsSection& section) const;

  // Appends to ParamList the words AddCommandWords and AddFileMask (CommandWords.h) give for the
  // options the window holds now and the password typed for the current archive.
  void AddCommandWords(char letter);
  void AddFileMask();

  // --- Menu commands -----------------------------------------------------------------------
  // "Open archive": the open dialog, then the listing. Cancelled: nothing.
  void Open();
  // Lists the archive (a native name, relative to the current directory or not) and makes it the
  // current archive under its full name. A refusal for want of a password asks for it and tries
  // again; a refused or abandoned listing leaves the current archive, the caption and the grid.
  bool OpenArchive(const std::string& nativeName);
  // "Extract": the Extract dialog (cancelled or empty: nothing), then the extraction.
  void Extract();
  // "Add to archive": the Add dialog starting with the archive name and files given (native),
  // then the adding and a listing of the archive, with a beep when the listing is refused.
  void Add(const std::string& archive = {}, const std::vector<std::string>& files = {});
  // "Split file" and "Merge file": the open dialog on all files, then the command.
  void Split();
  void Merge();
  // "Delete from archive" for the keys (column 0) of the chosen rows: nothing without rows or
  // without a current archive; a beep for a blank key; a question; then the deleting and a
  // listing.
  void Delete(const std::vector<std::string>& keys);
  // "Help": the usage text alone in the messages window, shown.
  void Help();
  // "Last execute messages": the messages window shown with what the last command left.
  void LastMessages();
  // Files dropped on the window (native): one archive is opened; anything else (folders with
  // every file below them) goes to the Add dialog, starting with the current archive.
  void Drop(const std::vector<std::string>& nativeFiles);
  // Extracts the entries named by the keys without their paths into the directory (native): the
  // extracted files (native), or nothing when an extraction failed or a key named no entry.
  std::optional<std::vector<std::string>> ExtractEntries(const std::vector<std::string>& keys,
                                                         const std::string& nativeDirectory);

 private:
  class CommandMessages;

  // Runs the command in ParamList: error events reported meanwhile are added to the messages
  // window, which is then shown; an exception that abandons the command is shown through
  // ShowException. Nothing when abandoned.
  std::optional<bool> Execute(bool useFileList, bool report = true);
  // Shows the messages window, runs the command and hides the window again only when the command
  // succeeded: a refusal, reported errors or an abandoned command keep its messages visible.
  std::optional<bool> RunWithMessages(bool useFileList);
  // Lists the current archive again under a caption naming it.
  std::optional<bool> Relist(bool passwordBeforeName);
  std::optional<bool> ListArchive(const std::string& name,
                                  const std::optional<std::string>& password);
  // The directory the open dialog starts in.
  std::string OpenDialogStart() const;

  std::unique_ptr<CommandMessages> messages_;
  std::unique_ptr<CommandProcessor> processor_;
  std::string currentArchive_;
  // A password typed into the password question for the current archive, kept in memory only.
  std::optional<std::string> archivePassword_;
  std::vector<std::string> errorEvents_;
  bool busy_ = false;
  bool lastFailed_ = false;
};

}  // namespace qvx::frontend
