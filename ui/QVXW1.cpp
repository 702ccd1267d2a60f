/*
 * Builds the main window around the listing grid SG1 and forwards each menu command to a
 * frontend::TMainWindowCommands that Attach creates. Until Attach runs, commands_ is null, and
 * among the methods here only UpdateActions checks for that. Dialogs, questions and beeps go
 * through the Services callbacks, which CommandServices wraps into the command object's
 * string-based services; these read Services at call time. Engine callbacks hooked in
 * EngineCreated count extracted files, record totals of each opened archive and drive a modal
 * progress dialog. CommandDone turns those counts into the status line and clears them for the
 * next command.
 */
#include "ui/QVXW1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <algorithm>
#include <exception>

#include "engine/ArchiveError.h"
#include "engine/EngineTexts.h"
#include "engine/PasswordMarker.h"
#include "frontend/MainMenu.h"
#include "frontend/WindowLayout.h"
#include "platform/WindowsPath.h"
#include "ui/FileDialog.h"
#include "ui/QVXAbout.h"
#include "ui/QVXAdd1.h"
#include "ui/QVXExtract1.h"
#include "ui/QVXOptions1.h"
#include "ui/QVXWMemo1.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

std::vector<std::string> ToStdStrings(const QStringList& texts) {
  std::vector<std::string> strings;
  for (const QString& text : texts) strings.push_back(ToStdString(text));
  return strings;
}

QStringList ToQStrings(const std::vector<std::string>& strings) {
  QStringList texts;
  for (const std::string& text : strings) texts << ToQString(text);
  return texts;
}

// Only the first chosen name is used; an empty list means the dialog was cancelled.
std::optional<QString> RunOpenDialog1(QWidget* owner, const QString& initialDir, bool archives) {
  const QStringList chosen = RunFileDialog(
      owner, archives ? frontend::TFileDialog::OpenArchive : frontend::TFileDialog::OpenAnyFile,
      initialDir);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front();
}

// Numbers as the status line shows them: digits grouped by thousands.
QString Grouped(std::int64_t value) {
  QLocale locale;
  // In the C locale toString adds no group separators, so US English is used instead and 1234567
  // becomes "1,234,567".
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return locale.toString(static_cast<qlonglong>(value));
}

// For example 1 gives "1 file", while 0 and 2 give "0 files" and "2 files".
QString FilesText(int count) {
  return Grouped(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// The lines that begin with the engine's line for a file ("Adding %s").
int LinesStartingLike(const std::vector<std::string>& lines, const char* format) {
  // The prefix is everything before the first '%', or the whole format when it has none; "Adding
  // %s" gives "Adding ".
  const std::string_view prefix =
      std::string_view(format).substr(0, std::string_view(format).find('%'));
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(),
                    [prefix](const std::string& line) { return line.starts_with(prefix); }));
}

}  // namespace

// Row 0 of the grid holds the column headings, so listed entries start at row 1.
TF_QVX::TF_QVX() : SG1(new TStringGrid(this)), storage_(*this, frontend::kMainSection, false) {
  setWindowTitle(QString::fromLatin1(frontend::kMainCaption));
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);
  resize(frontend::kMainWindowSize.width, frontend::kMainWindowSize.height);
  CentreOnScreen(*this);
  setCentralWidget(SG1);
  for (int column = 0; column < kListingColumns; ++column) {
    SG1->SetCell(column, 0, kListingHeadings[static_cast<std::size_t>(column)]);
  }

  Services.ShowAddDialog = [](const QString& archive, const QStringList& files) {
    return ShowAddDialog(archive, files);
  };
  Services.ShowExtractDialog = ShowExtractDialog;
  Services.RunOpenDialog = [this](const QString& initialDir, bool archives) {
    return RunOpenDialog1(this, initialDir, archives);
  };
  Services.AskPassword = [this](const QString& archive) -> std::optional<QString> {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(this, QStringLiteral("Password"),
                              QStringLiteral("Password of ") + archive + QStringLiteral(":"),
                              QLineEdit::Password, QString(), &ok);
    return ok ? std::optional<QString>(typed) : std::nullopt;
  };
  Services.Confirm = [this](const QString& question) {
    return QMessageBox::question(this, QString::fromLatin1(frontend::kApplicationTitle),
                                 question) == QMessageBox::Yes;
  };
  Services.OpenWithDesktop = [](const QString& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  };
  Services.Beep = QApplication::beep;
  Services.ShowException = MessageBoxReporter(this);

  QMenu* menu = nullptr;
  // Items with an empty menu name become actions on the bar itself. A new menu is opened whenever
  // the menu name changes from the previous item, so items of one menu must be adjacent in
  // kMainMenuItems or that menu appears twice.
  for (const frontend::TMenuItem& item : frontend::kMainMenuItems) {
    const QString caption = QString::fromLatin1(item.caption);
    QAction* action = nullptr;
    if (*item.menu == '\0') {
      action = menuBar()->addAction(caption);
    } else {
      if (menu == nullptr || menu->title() != QString::fromLatin1(item.menu)) {
        menu = menuBar()->addMenu(QString::fromLatin1(item.menu));
      }
      if (item.separatorBefore) menu->addSeparator();
      action = menu->addAction(caption);
    }
    // BindingOf gives the address of the member that keeps this action, so each loop pass fills
    // the matching QAction pointer.
    const MenuBinding binding = BindingOf(item.command);
    *binding.action = action;
    connect(action, &QAction::triggered, this, binding.slot);
  }
  PopupMenu1 = new QMenu(this);
  const MenuBinding popup = BindingOf(frontend::kPopupMenuItem.command);
  *popup.action = PopupMenu1->addAction(QString::fromLatin1(frontend::kPopupMenuItem.caption));
  connect(*popup.action, &QAction::triggered, this, popup.slot);
  SG1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(SG1->viewport()->mapToGlobal(at)); });

  // Keys beside the menus.
  Open1->setShortcut(QKeySequence::Open);
  Help1->setShortcut(QKeySequence(Qt::Key_F1));
  // With this context and the action added to the grid, the Delete key acts while focus is in the
  // grid rather than anywhere in the window.
  Deletefromarchive1->setShortcut(QKeySequence::Delete);
  Deletefromarchive1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  SG1->addAction(Deletefromarchive1);
  connect(SG1, &TStringGrid::RowOpened, this, &TF_QVX::OpenRow);
  // Dragging rows out of the grid extracts them into a scratch directory and drags the extracted
  // files.
  SG1->FilesForDrag = [this](const std::vector<int>& rows) { return ExtractRows(rows); };
  setAcceptDrops(true);

  StatusText = new QLabel(this);
  TotalsText = new QLabel(this);
  // The totals keep their room; a long command line gives way.
  StatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addWidget(StatusText, 1);
  statusBar()->addPermanentWidget(TotalsText);
  // commands_ is still null here, so Extract and Delete start greyed.
  UpdateActions();
}

TF_QVX::~TF_QVX() = default;

// The menu slots, LoadSection and closeEvent use commands_ without checking it, so Attach must run
// before the window is shown or any command is chosen.
void TF_QVX::Attach(TF_Memo& memo, TF_Options& options, TF_About& about) {
  memo_ = &memo;
  options_ = &options;
  about_ = &about;
  commands_ = std::make_unique<frontend::TMainWindowCommands>(memo, *SG1);
  commands_->Services = CommandServices();
}

frontend::TMainWindowServices TF_QVX::CommandServices() {
  frontend::TMainWindowServices services;
  // Each asks the window's own service at the time of the call, so a test may replace it.
  services.ReadOptions = [this] { return options_->Values(); };
  services.ShowAddDialog = [this](const std::string& archive,
                                  const std::vector<std::string>& files) {
    return Services.ShowAddDialog(ToQString(archive), ToQStrings(files));
  };
  services.ShowExtractDialog = [this] { return Services.ShowExtractDialog(); };
  services.RunOpenDialog = [this](const std::string& initialDir,
                                  frontend::TFileDialog dialog) -> std::optional<std::string> {
    const auto chosen =
        Services.RunOpenDialog(ToQString(initialDir), dialog == frontend::TFileDialog::OpenArchive);
    return chosen ? std::optional<std::string>(ToStdString(*chosen)) : std::nullopt;
  };
  services.AskPassword = [this](const std::string& archive) -> std::optional<std::string> {
    const auto typed = Services.AskPassword(ToQString(archive));
    return typed ? std::optional<std::string>(ToStdString(*typed)) : std::nullopt;
  };
  services.Confirm = [this](const std::string& question) {
    return Services.Confirm(ToQString(question));
  };
  services.Beep = [this] { Services.Beep(); };
  services.ShowException = [this](const std::string& text) { Services.ShowException(text); };
  services.SetCaption = [this](const std::string& caption) { setWindowTitle(ToQString(caption)); };
  services.ArchiveListed = [this] {
    SG1->SortAgain();
    ShowTotals();
    UpdateActions();
  };
  // Runs for each engine the commands create, so every engine reports progress and counts to this
  // window.
  services.EngineCreated = [this](TZLBArchive& engine) {
    engine.OnProgress = [this](const std::string& text, int percent) {
      ReportProgress(text, percent);
    };
    engine.OnFileExtracted = [this](const std::string&) { ++filesDone_; };
    // Password marker entries are not counted. firstOpened_ keeps the first open within a command
    // and opened_ the latest, so a delete that reopens the archive can be measured by the
    // difference.
    engine.OnArchiveOpened = [this](TZLBArchive& opened) {
      Totals totals;
      for (int i = 0; i < opened.FileCount(); ++i) {
        const TRegistryEntry entry = opened.GetEntry(i);
        if (IsPasswordMarkerName(entry.Name())) continue;
        ++totals.files;
        totals.bytes += entry.Size();
        totals.packed += entry.PackedSize();
      }
      if (!firstOpened_) firstOpened_ = totals;
      opened_ = totals;
    };
  };
  services.CommandDone = [this](const frontend::TCommandOutcome& outcome) { CommandDone(outcome); };
  return services;
}

void TF_QVX::AddCommandWords(char letter) {
  commands_->AddCommandWords(letter);
}

void TF_QVX::AddFileMask() {
  commands_->AddFileMask();
}

// --- After a command -------------------------------------------------------------------------

void TF_QVX::CommandDone(const frontend::TCommandOutcome& outcome) {
  progress_.reset();
  // Only a list that succeeded replaces the grid's totals; a missing result counts as failure and
  // the previous totals stay.
  if (outcome.command == 'l' && outcome.result.value_or(false)) listed_ = opened_;
  if (outcome.report) {
    // The archive's own name: the caption shows where it is, and a long folder would push the
    // count and the time out of the line.
    const QString archive = ForDisplay(std::string(platform::NamePart(Processor().ArchiveName)));
    QString done;
    int files = -1;
    switch (outcome.command) {
      case 'a':
      case 'b':
      case 'u': {
        const std::vector<std::string>& lines = commands_->CommandLines();
        done = QStringLiteral("Added to ") + archive;
        // Counts lines starting with the engine's "adding" or "updating" text, one per file
        // touched.
        files =
            LinesStartingLike(lines, texts::kAdding) + LinesStartingLike(lines, texts::kUpdating);
        break;
      }
      case 'e':
      case 'x':
        done = QStringLiteral("Extracted from ") + archive;
        files = filesDone_;
        break;
      case 'd':
        done = QStringLiteral("Deleted from ") + archive;
        // For example, 10 files at the first open and 7 after the delete give "3 files"; the max
        // keeps a grown count from showing as negative.
        if (firstOpened_) files = std::max(firstOpened_->files - opened_.files, 0);
        break;
      case 'l':
        done = QStringLiteral("Listed ") + archive;
        files = opened_.files;
        break;
      case 's':
        done = QStringLiteral("Split ") + archive;
        break;
      case 'm':
        done = QStringLiteral("Merged ") + archive;
        break;
      default:
        done = QStringLiteral("Command");
        break;
    }
    QString text = done;
    // A count of -1 means none is shown: split, merge, unknown commands and a delete that never
    // opened the archive.
    if (files >= 0) text += QStringLiteral(": ") + FilesText(files);
    // The text reads like "Listed a.zip: 1,234 files in 0.35 s".
    text += QStringLiteral(" in %1 s").arg(outcome.seconds, 0, 'f', 2);
    if (outcome.failed) text += QStringLiteral(" - failed, see the messages");
    StatusText->setText(text);
    ShowTotals();
  }
  // The counts belong to the command that has ended.
  filesDone_ = 0;
  firstOpened_.reset();
  opened_ = {};
}

void TF_QVX::ShowTotals() {
  if (!listed_) {
    TotalsText->clear();
    return;
  }
  const Totals& t = *listed_;
  // Integer percent of packed to original size, for example 450 of 1000 bytes gives 45%, and 0 for
  // an empty archive.
  const std::int64_t ratio = t.bytes > 0 ? t.packed * 100 / t.bytes : 0;
  TotalsText->setText(FilesText(t.files) + QStringLiteral(", ") + Grouped(t.bytes) +
                      QStringLiteral(" bytes, packed ") + Grouped(t.packed) +
                      QStringLiteral(" bytes, ratio %1%").arg(ratio));
}

void TF_QVX::UpdateActions() {
  const bool open = commands_ != nullptr && commands_->ArchiveOpen();
  Extract1->setEnabled(open);
  Deletefromarchive1->setEnabled(open);
}

void TF_QVX::ReportProgress(const std::string& text, int percent) {
  // The dialog is created on the first report of a command and destroyed in CommandDone, so each
  // command starts a fresh, uncancelled one.
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>(this);
    progress_->setWindowTitle(QString::fromLatin1(frontend::kApplicationTitle));
    progress_->setWindowModality(Qt::WindowModal);
    // Reaching 100 neither resets nor hides the dialog while the command goes on, and the 500 ms
    // minimum keeps it hidden for short commands.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(500);
    progress_->setRange(0, 100);
  }
  progress_->setLabelText(ForDisplay(text));
  progress_->setValue(std::clamp(percent, 0, 100));
  // Keeps the windows painted and lets the cancel button be pressed.
  QCoreApplication::processEvents();
  // A cancel is reported by throwing out of the engine's progress callback.
  if (progress_->wasCanceled()) throw EArchiveCancelled();
}

// --- Menu commands ---------------------------------------------------------------------------

TF_QVX::MenuBinding TF_QVX::BindingOf(frontend::TMenuCommand command) {
  using frontend::TMenuCommand;
  // Delete and any value not listed fall through to the Delete binding, so every path returns one.
  switch (command) {
    case TMenuCommand::Open:
      return {&Open1, &TF_QVX::Open1Click};
    case TMenuCommand::Extract:
      return {&Extract1, &TF_QVX::Extract1Click};
    case TMenuCommand::Add:
      return {&Addtoarchive1, &TF_QVX::Addtoarchive1Click};
    case TMenuCommand::Split:
      return {&Spitfile1, &TF_QVX::Spitfile1Click};
    case TMenuCommand::Merge:
      return {&MergeFile1, &TF_QVX::MergeFile1Click};
    case TMenuCommand::LastMessages:
      return {&Last1, &TF_QVX::Last1Click};
    case TMenuCommand::Exit:
      return {&Exit1, &TF_QVX::Exit1Click};
    case TMenuCommand::Options:
      return {&Options1, &TF_QVX::Options1Click};
    case TMenuCommand::Help:
      return {&Help1, &TF_QVX::Help1Click};
    case TMenuCommand::About:
      return {&About2, &TF_QVX::About2Click};
    case TMenuCommand::Delete:
      break;
  }
  return {&Deletefromarchive1, &TF_QVX::Deletefromarchive1Click};
}

void TF_QVX::Open1Click() {
  commands_->Open();
}

bool TF_QVX::OpenArchive(const QString& fileName) {
  return commands_->OpenArchive(ToStdString(fileName));
}

void TF_QVX::Extract1Click() {
  commands_->Extract();
}

void TF_QVX::Addtoarchive1Click() {
  commands_->Add();
}

void TF_QVX::Spitfile1Click() {
  commands_->Split();
}

void TF_QVX::MergeFile1Click() {
  commands_->Merge();
}

void TF_QVX::Deletefromarchive1Click() {
  std::vector<int> rows = SG1->SelectedGridRows();
  // With no selection the current row is used, unless it is row 0, which holds the headings;
  // column 0 supplies each entry's key.
  if (rows.empty() && SG1->CurrentGridRow() > 0) rows.push_back(SG1->CurrentGridRow());
  std::vector<std::string> keys;
  for (int row : rows) keys.push_back(SG1->Cell(0, row));
  commands_->Delete(keys);
}

QList<QUrl> TF_QVX::ExtractRows(const std::vector<int>& gridRows) {
  QList<QUrl> files;
  // Nothing is extracted while a command runs or no archive is open.
  if (commands_->Busy() || !commands_->ArchiveOpen()) return files;
  auto directory = std::make_unique<QTemporaryDir>();
  if (!directory->isValid()) return files;
  std::vector<std::string> keys;
  for (int row : gridRows) keys.push_back(SG1->Cell(0, row));
  const auto extracted = commands_->ExtractEntries(keys, ToStdString(directory->path()));
  if (!extracted) return files;
  for (const std::string& file : *extracted) files << QUrl::fromLocalFile(ToQString(file));
  // The directory is kept only on success; on any earlier return the unique_ptr deletes it along
  // with its contents.
  scratch_.push_back(std::move(directory));
  return files;
}

void TF_QVX::OpenRow(int gridRow) {
  const QList<QUrl> files = ExtractRows({gridRow});
  // The desktop program is started only when exactly one file was extracted.
  if (files.size() == 1) Services.OpenWithDesktop(files.front().toLocalFile());
}

void TF_QVX::Last1Click() {
  commands_->LastMessages();
}

void TF_QVX::Exit1Click() {
  close();
}

void TF_QVX::Options1Click() {
  options_->show();
  options_->raise();
}

void TF_QVX::Help1Click() {
  commands_->Help();
}

void TF_QVX::About2Click() {
  about_->show();
}

// --- Window events ---------------------------------------------------------------------------

void TF_QVX::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Unlike the Options window, the section is loaded only on the first non-spontaneous show.
  if (!loaded_ && !event->spontaneous()) LoadSection();
}

void TF_QVX::closeEvent(QCloseEvent* event) {
  // Closing is refused while a command runs.
  if (commands_->Busy()) {
    event->ignore();
    return;
  }
  SaveSection();
  // Options writes its section only if it is still open, so the next start can show it again; then
  // the other windows are hidden.
  options_->SaveIfShown();
  options_->hide();
  memo_->Hide();
  about_->hide();
  QMainWindow::closeEvent(event);
}

void TF_QVX::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Column 0 takes up a change of the width; the window's first size keeps the built-in widths.
  if (!event->oldSize().isValid() || event->oldSize().width() == event->size().width()) return;
  // Adds the frame's width, so ColumnZeroWidth receives the outer window width; for example, a
  // client width of 800 with a frame 16 wider gives 816.
  const int outerWidth = event->size().width() + frameGeometry().width() - geometry().width();
  SG1->setColumnWidth(0, frontend::ColumnZeroWidth(outerWidth, SG1->columnWidth(1),
                                                   SG1->columnWidth(2), SG1->columnWidth(3)));
}

void TF_QVX::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  const bool local = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
    return url.isLocalFile();
  });
  // Accepted only when every URL is a local file and the drag comes from outside this application,
  // so rows dragged out of the grid cannot drop back in.
  if (local && event->source() == nullptr) event->acceptProposedAction();
}

void TF_QVX::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  // Non-local URLs are dropped from the list, and the whole drop is ignored while a command runs.
  if (files.isEmpty() || commands_->Busy()) return;
  event->acceptProposedAction();
  commands_->Drop(ToStdStrings(files));
}

void TF_QVX::LoadSection() {
  // Set before loading, so closing still saves even when loading fails or throws.
  loaded_ = true;
  try {
    if (!storage_.LoadPlacement()) return;
    commands_->LoadKeys(storage_.Section());
  } catch (const std::exception& error) {
    Services.ShowException(error.what());
  }
}

void TF_QVX::SaveSection() {
  if (!loaded_) return;
  try {
    // The main window's placement is always stored as not visible.
    storage_.SavePlacement(false);
    commands_->SaveKeys(storage_.Section());
  } catch (const std::exception& error) {
    Services.ShowException(error.what());
  }
}

}  // namespace qvx::ui
