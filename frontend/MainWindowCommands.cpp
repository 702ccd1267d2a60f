/*
 * Turns the main window's menu actions into word lists for the command processor and runs them.
 * Each menu member fills ParamList, then runs it through RunWithMessages or Execute. Execute
 * resets the per-command state, runs the processor, adds the engine's error events to the messages
 * window and reports a TCommandOutcome. currentArchive_ and archivePassword_ are shared by Relist,
 * Extract, Delete and ExtractEntries. busy_ makes every menu member except LastMessages return at
 * once while a command runs.
 */
#include "frontend/MainWindowCommands.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "cli/CommandTexts.h"
#include "engine/ArchiveFormat.h"
#include "frontend/LastDirectory.h"
#include "frontend/WindowLayout.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::frontend {

namespace {

// Copies the view TrimBlanks returns into an owned string, so the result does not depend on the
// argument's lifetime.
std::string Trimmed(const std::string& text) {
  return std::string(platform::TrimBlanks(text));
}

// The lines of a text separated by CR LF, empty ones left out.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // find gives npos when no CR LF follows, and min turns that into the text's end, so a last
    // line without CR LF is still taken. "a\r\n\r\nb" gives "a", skips the empty piece at 3, then
    // "b".
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    if (end > at) lines.push_back(text.substr(at, end - at));
    // Steps over the CR LF; after the last line `at` passes the size and the loop ends. A lone CR
    // or LF stays inside its line.
    at = end + 2;
  }
  return lines;
}

// The regular files of a folder and its subfolders (native names), found through the platform's
// directory search; links to folders are not followed.
void CollectFiles(const std::string& directory, std::vector<std::string>& files) {
  platform::DirectorySearch search(directory, "*", platform::faDirectory | platform::faHidden);
  platform::FoundFile found;
  while (search.Next(found)) {
    // Without this the recursion would search the same folder again or climb to its parent.
    if (found.name == "." || found.name == "..") continue;
    // The path stays in Windows form for the recursion; only the files found are turned into
    // native names.
    const std::string path = directory + "\\" + found.name;
    if ((found.attributes & platform::faDirectory) != 0) {
      CollectFiles(path, files);
    } else {
      files.push_back(platform::ToNativePath(path));
    }
  }
}

}  // namespace

// The messages window as the command processor sees it: every call goes to the window, and the
// lines of the running command are kept, so that the error events it also reported can be added
// once and a status line can count what was done.
class TMainWindowCommands::CommandMessages final : public MessagesWindow {
 public:
  explicit CommandMessages(MessagesWindow& window) : window_(window) {}

  // Clears only the record, not the window, so the window keeps earlier output while Lines() holds
  // this command's lines alone.
  void StartCommand() { lines_.clear(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  MessagesWindow& Window() { return window_; }

  // Clears both, so the record matches the window when the processor clears it during a command.
  void Clear() override {
    window_.Clear();
    lines_.clear();
  }
  void Append(const std::string& line) override {
    window_.Append(line);
    lines_.push_back(line);
  }
  // Read from the window, so lines written before StartCommand count too.
  int LineCount() const override { return window_.LineCount(); }
  std::string LastLine() const override { return window_.LastLine(); }
  void ReplaceLastLine(const std::string& line) override {
    window_.ReplaceLastLine(line);
    // The replaced line was written before StartCommand, so the new one is recorded as a line of
    // this command.
    if (lines_.empty()) {
      lines_.push_back(line);
    } else {
      lines_.back() = line;
    }
  }
  void Show() override { window_.Show(); }
  void Hide() override { window_.Hide(); }

 private:
  MessagesWindow& window_;
  std::vector<std::string> lines_;
};

// messages_ is declared before processor_, so it is built first and the processor gets a reference
// to a live object.
TMainWindowCommands::TMainWindowCommands(MessagesWindow& messages, ListingGrid& grid)
    : OpenDialogInitialDir(platform::ToNativePath(platform::CurrentDirectory())),
      messages_(std::make_unique<CommandMessages>(messages)),
      processor_(std::make_unique<CommandProcessor>(*messages_, grid)) {
  // Every engine the processor creates reports its logged errors into errorEvents_ before the
  // window's own optional hook sees it.
  processor_->OnEngineCreated = [this](TZLBArchive& engine) {
    engine.OnErrorLogged = [this](const std::string& text) { errorEvents_.push_back(text); };
    if (Services.EngineCreated) Services.EngineCreated(engine);
  };
}

TMainWindowCommands::~TMainWindowCommands() = default;

bool TMainWindowCommands::ArchiveOpen() const {
  // A name made only of blanks also counts as no archive.
  return !platform::TrimBlanks(currentArchive_).empty();
}

const std::vector<std::string>& TMainWindowCommands::CommandLines() const {
  return messages_->Lines();
}

void TMainWindowCommands::LoadKeys(const TSettingsSection& section) {
  if (const auto directory = section.Read(kOpenDialogInitialDirKey)) {
    OpenDialogInitialDir = *directory;
  }
}

void TMainWindowCommands::SaveKeys(TSettingsSection& section) const {
  section.Write(kOpenDialogInitialDirKey, OpenDialogInitialDir);
}

void TMainWindowCommands::AddCommandWords(char letter) {
  // Passes the password typed for the current archive, so commands on it need not ask again.
  frontend::AddCommandWords(ParamList(), letter, Services.ReadOptions(), archivePassword_);
}

void TMainWindowCommands::AddFileMask() {
  frontend::AddFileMask(ParamList(), Services.ReadOptions());
}

// --- Running a command -----------------------------------------------------------------------

std::optional<bool> TMainWindowCommands::Execute(bool useFileList, bool report) {
  // Set first, so menu members that window events call during the run return at once.
  busy_ = true;
  errorEvents_.clear();
  messages_->StartCommand();
  const auto started = std::chrono::steady_clock::now();
  std::optional<bool> result;
  std::string abandonedBy;
  try {
    result = processor_->ExecuteCommand(useFileList);
  } catch (const std::exception& error) {
    abandonedBy = error.what();
    // An exception with an empty text is shown with the generic text instead.
    if (abandonedBy.empty()) abandonedBy = kCommandAbandoned;
  } catch (...) {
    abandonedBy = kCommandAbandoned;
  }
  // Reached on every path, because every exception is caught above.
  busy_ = false;

  // Failed when abandoned (no value), refused (false), or errors were counted or logged, even if
  // the command returned true.
  lastFailed_ = !result.value_or(false) || processor_->ErrorCount() > 0 || !errorEvents_.empty();
  if (!errorEvents_.empty()) {
    // The engine writes most of its errors as lines too; each is shown once.
    for (const std::string& text : errorEvents_) {
      // Read again for each event: Append grows the record, so a second identical event finds the
      // first and is shown once.
      const std::vector<std::string>& shown = messages_->Lines();
      if (std::find(shown.begin(), shown.end(), text) == shown.end()) messages_->Append(text);
    }
    messages_->Show();
  }
  TCommandOutcome outcome;
  outcome.command = processor_->Command.empty() ? ' ' : processor_->Command.front();
  outcome.result = result;
  outcome.failed = lastFailed_;
  outcome.report = report;
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (Services.CommandDone) Services.CommandDone(outcome);
  // Only an abandoned command gets a message box; a refusal is told by the messages window.
  if (!result) Services.ShowException(abandonedBy);
  return result;
}

std::optional<bool> TMainWindowCommands::RunWithMessages(bool useFileList) {
  messages_->Show();
  const std::optional<bool> result = Execute(useFileList);
  // A refusal, reported errors or an abandoned command leave the window open.
  if (!lastFailed_) messages_->Hide();
  return result;
}

std::optional<bool> TMainWindowCommands::Relist(bool passwordBeforeName) {
  const TOptionValues options = Services.ReadOptions();
  // Replaces whatever words the previous command left.
  ParamList() = {"", "l"};
  // Add lists with the password before the archive name, Delete after it.
  if (passwordBeforeName) AddPasswordWord(ParamList(), options, archivePassword_);
  ParamList().push_back(currentArchive_);
  if (!passwordBeforeName) AddPasswordWord(ParamList(), options, archivePassword_);
  Services.SetCaption(MainCaption(currentArchive_));
  const std::optional<bool> listed = Execute(false, false);
  // Called even when the listing was refused or abandoned, so the window updates its rows either
  // way.
  Services.ArchiveListed();
  return listed;
}

std::optional<bool> TMainWindowCommands::ListArchive(const std::string& name,
                                                     const std::optional<std::string>& password) {
  ParamList() = {"", "l"};
  // A typed password goes as its own "-p" word; otherwise only the options' password is used, not
  // archivePassword_, since the name may be another archive.
  if (password) {
    ParamList().push_back("-p" + *password);
  } else {
    AddPasswordWord(ParamList(), Services.ReadOptions());
  }
  ParamList().push_back(name);
  return Execute(false);
}

std::string TMainWindowCommands::OpenDialogStart() const {
  return LastDirectoryOr(OpenDialogInitialDir);
}

// --- Menu commands ---------------------------------------------------------------------------

void TMainWindowCommands::Open() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(OpenDialogStart(), TFileDialog::OpenArchive);
  if (!chosen) return;
  RememberFile(*chosen);
  OpenArchive(*chosen);
}

bool TMainWindowCommands::OpenArchive(const std::string& nativeName) {
  if (busy_) return false;
  const std::string name = FullNameFromUser(nativeName);
  std::optional<std::string> password;
  // Repeats until the listing succeeds, is abandoned, is refused for another reason, or the
  // password question is cancelled.
  for (;;) {
    const std::optional<bool> listed = ListArchive(name, password);
    if (!listed) return false;
    if (*listed) break;
    // Refused: only a missing or wrong password is asked for, and the listing tried again.
    if (messages_->LastLine() != texts::kUsePassword) return false;
    const auto typed = Services.AskPassword(platform::ToDisplayText(name));
    if (!typed) return false;
    password = Trimmed(*typed);
  }
  // Only a successful listing changes the archive, and the password is replaced too (no value when
  // none was typed), so the old archive's password is never kept.
  currentArchive_ = name;
  archivePassword_ = password;
  Services.SetCaption(MainCaption(currentArchive_));
  Services.ArchiveListed();
  return true;
}

void TMainWindowCommands::Extract() {
  if (busy_) return;
  // The words are built before the dialog; a cancelled dialog leaves them in ParamList but runs
  // nothing.
  ParamList() = {""};
  AddCommandWords('e');
  ParamList().push_back(currentArchive_);
  const std::string directory = Services.ShowExtractDialog();
  if (directory.empty()) return;
  ParamList().push_back(FromUser(directory));
  AddFileMask();
  RunWithMessages(false);
}

void TMainWindowCommands::Add(const std::string& archive, const std::vector<std::string>& files) {
  if (busy_) return;
  std::vector<std::string> selected;
  // The first line is the archive, the rest are the files to add.
  for (const std::string& line : NonEmptyLines(Services.ShowAddDialog(archive, files))) {
    selected.push_back(FromUser(line));
  }
  // Set before the empty check, so a cancelled dialog leaves no stale file list.
  processor_->SelectedFiles = selected;
  if (selected.empty()) return;
  // The kept password belongs to the old archive; the names are compared exactly as written.
  if (selected.front() != currentArchive_) archivePassword_.reset();
  currentArchive_ = selected.front();
  // Removes the archive name so only the files remain for the processor.
  processor_->SelectedFiles.erase(processor_->SelectedFiles.begin());

  ParamList() = {""};
  AddCommandWords('a');
  ParamList().push_back(currentArchive_);
  // Returns only when abandoned: a refused add still lists the archive again.
  if (!RunWithMessages(true)) return;
  const std::optional<bool> listed = Relist(true);
  // Beeps for a refused listing only; an abandoned one has shown its message box.
  if (listed && !*listed) Services.Beep();
}

void TMainWindowCommands::Split() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(OpenDialogStart(), TFileDialog::OpenAnyFile);
  if (!chosen) return;
  RememberFile(*chosen);
  ParamList() = {""};
  AddCommandWords('s');
  ParamList().push_back(FromUser(*chosen));
  RunWithMessages(false);
}

void TMainWindowCommands::Merge() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(OpenDialogStart(), TFileDialog::OpenAnyFile);
  if (!chosen) return;
  RememberFile(*chosen);
  // Only the command letter and the file: no option words or password are added.
  ParamList() = {"", "m", FromUser(*chosen)};
  RunWithMessages(false);
}

void TMainWindowCommands::Delete(const std::vector<std::string>& keys) {
  if (busy_ || keys.empty() || !ArchiveOpen()) return;
  for (const std::string& key : keys) {
    // One blank key stops the whole deletion, even when the others are fine.
    if (platform::TrimBlanks(key).empty()) {
      Services.Beep();
      return;
    }
  }
  const std::string question =
      keys.size() == 1 ? "Delete " + platform::ToDisplayText(keys[0]) + " from the archive?"
                       : "Delete " + std::to_string(keys.size()) + " files from the archive?";
  if (!Services.Confirm(question)) return;
  ParamList() = {"", "d"};
  AddPasswordWord(ParamList(), Services.ReadOptions(), archivePassword_);
  ParamList().push_back(currentArchive_);
  processor_->SelectedFiles = keys;
  // As in Add, only an abandoned deletion skips the new listing.
  if (!RunWithMessages(true)) return;
  Relist(false);
}

void TMainWindowCommands::Help() {
  if (busy_) return;
  // Clears the window and the command's record, so the usage text stands alone.
  messages_->Clear();
  processor_->WriteUsage();
  messages_->Show();
}

void TMainWindowCommands::LastMessages() {
  messages_->Show();
}

void TMainWindowCommands::Drop(const std::vector<std::string>& nativeFiles) {
  if (busy_ || nativeFiles.empty()) return;
  // One archive dropped: it is opened. Anything else is added through the Add dialog.
  if (nativeFiles.size() == 1) {
    // The Windows form is used only for the checks; OpenArchive receives the native name and
    // converts it itself.
    const std::string name = FromUser(nativeFiles.front());
    // The extension is compared without regard to ASCII case; a missing file with that extension
    // goes to the Add dialog instead.
    if (platform::EqualsIgnoringAsciiCase(platform::ExtensionPart(name), kArchiveExtension) &&
        platform::FileExists(name)) {
      RememberFile(nativeFiles.front());
      OpenArchive(nativeFiles.front());
      return;
    }
  }
  std::vector<std::string> toAdd;
  for (const std::string& file : nativeFiles) {
    const std::string path = FromUser(file);
    if (platform::DirectoryExists(path)) {
      // A folder is replaced by every file below it, already in native form.
      CollectFiles(path, toAdd);
    } else {
      toAdd.push_back(file);
    }
  }
  Add(ArchiveOpen() ? platform::ToDisplayText(currentArchive_) : std::string(), toAdd);
}

std::optional<std::vector<std::string>> TMainWindowCommands::ExtractEntries(
    const std::vector<std::string>& keys, const std::string& nativeDirectory) {
  if (busy_ || !ArchiveOpen()) return std::nullopt;
  std::vector<std::string> files;
  // The trailing backslash lets each entry's name be appended directly below.
  const std::string directory = platform::WithTrailingBackslash(FromUser(nativeDirectory));
  for (const std::string& key : keys) {
    // Blank keys are skipped here, unlike Delete, which beeps and stops.
    if (platform::TrimBlanks(key).empty()) continue;
    // One extraction command per key, each with its own word list.
    ParamList() = {"", "e"};
    AddPasswordWord(ParamList(), Services.ReadOptions(), archivePassword_);
    ParamList().push_back(currentArchive_);
    ParamList().push_back(directory);
    ParamList().push_back(key);
    // A key that named no entry extracts nothing without an error: the file must be there.
    const std::string file = directory + std::string(platform::NamePart(key));
    // The first failure ends the loop; files extracted for earlier keys stay on disk.
    if (!Execute(false).value_or(false) || lastFailed_ || !platform::FileExists(file)) {
      return std::nullopt;
    }
    files.push_back(platform::ToNativePath(file));
  }
  return files;
}

}  // namespace qvx::frontend
