#include "ui/QVXW1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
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

#include "cli/CommandTexts.h"
#include "engine/ArchiveError.h"
#include "engine/EngineTexts.h"
#include "engine/PasswordMarker.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "ui/ArchiveFileType.h"
#include "ui/LastDirectory.h"
#include "ui/QVXAbout.h"
#include "ui/QVXAdd1.h"
#include "ui/QVXExtract1.h"
#include "ui/QVXOptions1.h"
#include "ui/QVXWMemo1.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

const QString kCaption = QStringLiteral("QVX32 Windows");
constexpr int kWidth = 546;
constexpr int kHeight = 346;
// Shown for a command that ended by an error without a text of its own.
constexpr const char* kAbandoned = "The command ended before it was done.";
// The part of the window's outer width that column 0 leaves to the frame and the scroll bar.
constexpr int kWidthReserve = 35;

std::string Trimmed(const QString& text) {
  return std::string(platform::TrimBlanks(ToStdString(text)));
}

// A name the user chose or typed, in the Windows form the command processor reads.
std::string FromUser(const QString& text) {
  return platform::FromNativePath(ToStdString(text));
}

std::optional<QString> RunOpenDialog1(QWidget* owner, const QString& initialDir, bool archives) {
  QFileDialog OpenDialog1(owner, QString(), initialDir);
  const QString allFiles = QStringLiteral("*.* (*)");
  OpenDialog1.setNameFilters({ArchiveFilter(), allFiles});
  if (!archives) OpenDialog1.selectNameFilter(allFiles);
  OpenDialog1.setDefaultSuffix(ArchiveSuffix());
  OpenDialog1.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return OpenDialog1.selectedFiles().front();
}

// Numbers as the status line shows them: digits grouped by thousands.
QString Grouped(std::int64_t value) {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  return locale.toString(static_cast<qlonglong>(value));
}

QString FilesText(int count) {
  return Grouped(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// The lines of the messages window that begin with the engine's line for a file ("Adding %s").
int LinesStartingLike(const QStringList& lines, const char* format) {
  const QString prefix =
      ToQString(std::string_view(format).substr(0, std::string_view(format).find('%')));
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&prefix](const QString& line) {
    return line.startsWith(prefix);
  }));
}

// The regular files of a dropped folder and its subfolders (Windows form), found through the
// platform's directory search; links to folders are not followed.
void CollectFiles(const std::string& directory, QStringList& files) {
  platform::DirectorySearch search(directory, "*", platform::faDirectory | platform::faHidden);
  platform::FoundFile found;
  while (search.Next(found)) {
    if (found.name == "." || found.name == "..") continue;
    const std::string path = directory + "\\" + found.name;
    if ((found.attributes & platform::faDirectory) != 0) {
      CollectFiles(path, files);
    } else {
      files << ToQString(platform::ToNativePath(path));
    }
  }
}

}  // namespace

TF_QVX::TF_QVX()
    : SG1(new TStringGrid(this)),
      openDialogInitialDir_(QDir::currentPath()),
      storage_(*this, "TF_QVX", false) {
  setWindowTitle(kCaption);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);
  resize(kWidth, kHeight);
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
    return QMessageBox::question(this, QStringLiteral("QVX32W"), question) == QMessageBox::Yes;
  };
  Services.OpenWithDesktop = [](const QString& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  };
  Services.Beep = QApplication::beep;
  Services.ShowException = MessageBoxReporter(this);

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  Open1 = file->addAction(QStringLiteral("&Open archive"), this, &TF_QVX::Open1Click);
  Extract1 = file->addAction(QStringLiteral("&Extract"), this, &TF_QVX::Extract1Click);
  Addtoarchive1 =
      file->addAction(QStringLiteral("&Add to archive"), this, &TF_QVX::Addtoarchive1Click);
  file->addSeparator();
  Spitfile1 = file->addAction(QStringLiteral("&Spit file"), this, &TF_QVX::Spitfile1Click);
  MergeFile1 = file->addAction(QStringLiteral("&Merge file"), this, &TF_QVX::MergeFile1Click);
  file->addSeparator();
  Last1 = file->addAction(QStringLiteral("&Last execute messages"), this, &TF_QVX::Last1Click);
  file->addSeparator();
  Exit1 = file->addAction(QStringLiteral("E&xit"), this, &TF_QVX::Exit1Click);
  Options1 = menuBar()->addAction(QStringLiteral("Options"), this, &TF_QVX::Options1Click);
  QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
  Help1 = about->addAction(QStringLiteral("Help"), this, &TF_QVX::Help1Click);
  About2 = about->addAction(QStringLiteral("About"), this, &TF_QVX::About2Click);

  PopupMenu1 = new QMenu(this);
  Deletefromarchive1 = PopupMenu1->addAction(QStringLiteral("&Delete from archive"), this,
                                             &TF_QVX::Deletefromarchive1Click);
  SG1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(SG1->viewport()->mapToGlobal(at)); });

  // Keys beside the menus.
  Open1->setShortcut(QKeySequence::Open);
  Help1->setShortcut(QKeySequence(Qt::Key_F1));
  Deletefromarchive1->setShortcut(QKeySequence::Delete);
  Deletefromarchive1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  SG1->addAction(Deletefromarchive1);
  connect(SG1, &TStringGrid::RowOpened, this, &TF_QVX::OpenRow);
  SG1->FilesForDrag = [this](const std::vector<int>& rows) { return ExtractRows(rows); };
  setAcceptDrops(true);

  StatusText = new QLabel(this);
  TotalsText = new QLabel(this);
  // The totals keep their room; a long command line gives way.
  StatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addWidget(StatusText, 1);
  statusBar()->addPermanentWidget(TotalsText);
  UpdateActions();
}

TF_QVX::~TF_QVX() = default;

void TF_QVX::Attach(TF_Memo& memo, TF_Options& options, TF_About& about) {
  memo_ = &memo;
  options_ = &options;
  about_ = &about;
  processor_ = std::make_unique<CommandProcessor>(memo, *SG1);
  processor_->OnEngineCreated = [this](TZLBArchive& engine) {
    engine.OnErrorLogged = [this](const std::string& text) { errorEvents_.push_back(text); };
    engine.OnProgress = [this](const std::string& text, int percent) {
      ReportProgress(text, percent);
    };
    engine.OnFileExtracted = [this](const std::string&) { ++filesDone_; };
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
}

// --- Command words ---------------------------------------------------------------------------

void TF_QVX::AppendPasswordWord(bool typedForArchive) {
  if (options_->CheckBox2->isChecked()) {
    ParamList().push_back("-p" + Trimmed(options_->Edit2->text()));
  } else if (typedForArchive && archivePassword_) {
    ParamList().push_back("-p" + *archivePassword_);
  }
}

void TF_QVX::AddCommandWords(char letter) {
  const TF_Options& o = *options_;
  std::vector<std::string>& words = ParamList();
  switch (letter) {
    case 'a':
      words.push_back(o.RadioButton3->isChecked() ? "a" : "b");
      if (o.RadioButton5->isChecked()) words.push_back("-m");
      if (o.RadioButton7->isChecked()) words.push_back("-f");
      AppendPasswordWord();
      if (o.CheckBox6->isChecked()) words.push_back("-h");
      if (o.CheckBox7->isChecked()) words.push_back("-s");
      if (o.CheckBox8->isChecked()) words.push_back("-r");
      if (o.CheckBox5->isChecked()) words.push_back("-o");
      break;
    case 'e':
      words.push_back(o.RadioButton1->isChecked() ? "e" : "x");
      if (o.CheckBox1->isChecked()) words.push_back("-o");
      AppendPasswordWord();
      if (o.CheckBox3->isChecked()) words.push_back("-t" + FromUser(o.Edit3->text().trimmed()));
      break;
    case 's': {
      words.push_back("s");
      const std::string text = Trimmed(o.SpinEdit1->text());
      std::int32_t splitSize = o.SpinEdit1->minimum();
      try {
        splitSize = StrToInt(text);
      } catch (const EConvertError&) {
        // A text that is not a number counts as the box's minimum.
      }
      if (splitSize != kDefaultSplitSize) words.push_back("-@" + text);
      break;
    }
    default:
      break;
  }
}

void TF_QVX::AddFileMask() {
  const QString mask = options_->Edit1->text();
  if (!mask.isEmpty() && Trimmed(mask) != "*.*") ParamList().push_back(FromUser(mask));
}

// --- Running a command -----------------------------------------------------------------------

std::optional<bool> TF_QVX::Execute(bool useFileList, bool report) {
  busy_ = true;
  errorEvents_.clear();
  filesDone_ = 0;
  firstOpened_.reset();
  opened_ = {};
  commandTime_.start();
  std::optional<bool> result;
  std::string abandonedBy;
  try {
    result = processor_->ExecuteCommand(useFileList);
  } catch (const std::exception& error) {
    abandonedBy = error.what();
  }
  progress_.reset();
  busy_ = false;

  lastFailed_ = !result.value_or(false) || processor_->ErrorCount() > 0 || !errorEvents_.empty();
  if (!errorEvents_.empty()) {
    const QStringList shown = memo_->Lines();
    for (const std::string& text : errorEvents_) {
      if (!shown.contains(ForDisplay(text))) memo_->Append(text);
    }
    memo_->Show();
  }
  const char command = processor_->Command.empty() ? ' ' : processor_->Command.front();
  if (command == 'l' && result.value_or(false)) listed_ = opened_;
  if (report) ReportCommand(command);
  if (!result) Services.ShowException(abandonedBy.empty() ? kAbandoned : abandonedBy);
  return result;
}

void TF_QVX::ReportCommand(char command) {
  // The archive's own name: the caption shows where it is, and a long folder would push the count
  // and the time out of the line.
  const QString archive = ForDisplay(std::string(platform::NamePart(processor_->ArchiveName)));
  QString done;
  int files = -1;
  switch (command) {
    case 'a':
    case 'b':
    case 'u': {
      const QStringList lines = memo_->Lines();
      done = QStringLiteral("Added to ") + archive;
      files = LinesStartingLike(lines, texts::kAdding) + LinesStartingLike(lines, texts::kUpdating);
      break;
    }
    case 'e':
    case 'x':
      done = QStringLiteral("Extracted from ") + archive;
      files = filesDone_;
      break;
    case 'd':
      done = QStringLiteral("Deleted from ") + archive;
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
  if (files >= 0) text += QStringLiteral(": ") + FilesText(files);
  text += QStringLiteral(" in %1 s").arg(double(commandTime_.elapsed()) / 1000.0, 0, 'f', 2);
  if (lastFailed_) text += QStringLiteral(" - failed, see the messages");
  StatusText->setText(text);
  ShowTotals();
}

void TF_QVX::ShowTotals() {
  if (!listed_) {
    TotalsText->clear();
    return;
  }
  const Totals& t = *listed_;
  const std::int64_t ratio = t.bytes > 0 ? t.packed * 100 / t.bytes : 0;
  TotalsText->setText(FilesText(t.files) + QStringLiteral(", ") + Grouped(t.bytes) +
                      QStringLiteral(" bytes, packed ") + Grouped(t.packed) +
                      QStringLiteral(" bytes, ratio %1%").arg(ratio));
}

std::optional<bool> TF_QVX::RunWithMessages(bool useFileList) {
  memo_->Show();
  const std::optional<bool> result = Execute(useFileList);
  if (!lastFailed_) memo_->Hide();
  return result;
}

std::optional<bool> TF_QVX::Relist(bool passwordBeforeName) {
  ParamList() = {"", "l"};
  if (passwordBeforeName) AppendPasswordWord();
  ParamList().push_back(currentArchive_);
  if (!passwordBeforeName) AppendPasswordWord();
  SetArchiveCaption();
  const std::optional<bool> listed = Execute(false, false);
  if (listed.value_or(false)) SG1->SortAgain();
  ShowTotals();
  UpdateActions();
  return listed;
}

std::optional<bool> TF_QVX::ListArchive(const std::string& name,
                                        const std::optional<std::string>& password) {
  ParamList() = {"", "l"};
  if (password) {
    ParamList().push_back("-p" + *password);
  } else {
    AppendPasswordWord(false);
  }
  ParamList().push_back(name);
  return Execute(false);
}

void TF_QVX::UpdateActions() {
  const bool open = !platform::TrimBlanks(currentArchive_).empty();
  Extract1->setEnabled(open);
  Deletefromarchive1->setEnabled(open);
}

void TF_QVX::SetArchiveCaption() {
  setWindowTitle(kCaption + QStringLiteral(" | ") + ForDisplay(currentArchive_));
}

void TF_QVX::ReportProgress(const std::string& text, int percent) {
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>(this);
    progress_->setWindowTitle(QStringLiteral("QVX32W"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(500);
    progress_->setRange(0, 100);
  }
  progress_->setLabelText(ForDisplay(text));
  progress_->setValue(std::clamp(percent, 0, 100));
  // Keeps the windows painted and lets the cancel button be pressed.
  QCoreApplication::processEvents();
  if (progress_->wasCanceled()) throw EArchiveCancelled();
}

// --- Menu commands ---------------------------------------------------------------------------

void TF_QVX::Open1Click() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(LastDirectoryOr(openDialogInitialDir_), true);
  if (!chosen) return;
  RememberFile(*chosen);
  OpenArchive(*chosen);
}

bool TF_QVX::OpenArchive(const QString& fileName) {
  if (busy_) return false;
  const std::string name = FromUser(QDir::current().absoluteFilePath(fileName));
  std::optional<std::string> password;
  for (;;) {
    const std::optional<bool> listed = ListArchive(name, password);
    if (!listed) return false;
    if (*listed) break;
    // Refused: only a missing or wrong password is asked for, and the listing tried again.
    if (memo_->LastLine() != texts::kUsePassword) return false;
    const auto typed = Services.AskPassword(ForDisplay(name));
    if (!typed) return false;
    password = Trimmed(*typed);
  }
  currentArchive_ = name;
  archivePassword_ = password;
  SetArchiveCaption();
  SG1->SortAgain();
  UpdateActions();
  return true;
}

void TF_QVX::Extract1Click() {
  if (busy_) return;
  ParamList() = {""};
  AddCommandWords('e');
  ParamList().push_back(currentArchive_);
  const std::string directory = Services.ShowExtractDialog();
  if (directory.empty()) return;
  ParamList().push_back(FromUser(ToQString(directory)));
  AddFileMask();
  RunWithMessages(false);
}

void TF_QVX::Addtoarchive1Click() {
  AddThroughDialog(QString(), {});
}

void TF_QVX::AddThroughDialog(const QString& archive, const QStringList& files) {
  if (busy_) return;
  const QString text = ToQString(Services.ShowAddDialog(archive, files));
  std::vector<std::string> selected;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    selected.push_back(FromUser(line));
  }
  processor_->SelectedFiles = selected;
  if (selected.empty()) return;
  if (selected.front() != currentArchive_) archivePassword_.reset();
  currentArchive_ = selected.front();
  processor_->SelectedFiles.erase(processor_->SelectedFiles.begin());

  ParamList() = {""};
  AddCommandWords('a');
  ParamList().push_back(currentArchive_);
  if (!RunWithMessages(true)) return;
  const std::optional<bool> listed = Relist(true);
  if (listed && !*listed) Services.Beep();
}

void TF_QVX::Spitfile1Click() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(LastDirectoryOr(openDialogInitialDir_), false);
  if (!chosen) return;
  RememberFile(*chosen);
  ParamList() = {""};
  AddCommandWords('s');
  ParamList().push_back(FromUser(*chosen));
  RunWithMessages(false);
}

void TF_QVX::MergeFile1Click() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(LastDirectoryOr(openDialogInitialDir_), false);
  if (!chosen) return;
  RememberFile(*chosen);
  ParamList() = {"", "m", FromUser(*chosen)};
  RunWithMessages(false);
}

void TF_QVX::Deletefromarchive1Click() {
  if (busy_) return;
  std::vector<int> rows = SG1->SelectedGridRows();
  if (rows.empty() && SG1->CurrentGridRow() > 0) rows.push_back(SG1->CurrentGridRow());
  if (rows.empty() || platform::TrimBlanks(currentArchive_).empty()) return;
  std::vector<std::string> keys;
  for (int row : rows) {
    const std::string name = SG1->Cell(0, row);
    if (platform::TrimBlanks(name).empty()) {
      Services.Beep();
      return;
    }
    keys.push_back(name);
  }
  const QString question =
      keys.size() == 1 ? QStringLiteral("Delete %1 from the archive?").arg(ForDisplay(keys[0]))
                       : QStringLiteral("Delete %1 files from the archive?").arg(keys.size());
  if (!Services.Confirm(question)) return;
  ParamList() = {"", "d"};
  AppendPasswordWord();
  ParamList().push_back(currentArchive_);
  processor_->SelectedFiles = keys;
  if (!RunWithMessages(true)) return;
  Relist(false);
}

QList<QUrl> TF_QVX::ExtractRows(const std::vector<int>& gridRows) {
  QList<QUrl> files;
  if (busy_ || platform::TrimBlanks(currentArchive_).empty()) return files;
  auto directory = std::make_unique<QTemporaryDir>();
  if (!directory->isValid()) return files;
  for (int row : gridRows) {
    const std::string key = SG1->Cell(0, row);
    if (platform::TrimBlanks(key).empty()) continue;
    ParamList() = {"", "e"};
    AppendPasswordWord();
    ParamList().push_back(currentArchive_);
    ParamList().push_back(FromUser(directory->path()));
    ParamList().push_back(key);
    if (!Execute(false).value_or(false) || lastFailed_) return {};
    const std::string name = key.substr(key.rfind('\\') + 1);
    files << QUrl::fromLocalFile(directory->filePath(ToQString(platform::ToNativePath(name))));
  }
  scratch_.push_back(std::move(directory));
  return files;
}

void TF_QVX::OpenRow(int gridRow) {
  const QList<QUrl> files = ExtractRows({gridRow});
  if (files.size() == 1) Services.OpenWithDesktop(files.front().toLocalFile());
}

void TF_QVX::Last1Click() {
  memo_->Show();
}

void TF_QVX::Exit1Click() {
  close();
}

void TF_QVX::Options1Click() {
  options_->show();
  options_->raise();
}

void TF_QVX::Help1Click() {
  if (busy_) return;
  memo_->Clear();
  processor_->WriteUsage();
  memo_->Show();
}

void TF_QVX::About2Click() {
  about_->show();
}

// --- Window events ---------------------------------------------------------------------------

void TF_QVX::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!loaded_ && !event->spontaneous()) LoadSection();
}

void TF_QVX::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  SaveSection();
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
  const int outerWidth = event->size().width() + frameGeometry().width() - geometry().width();
  const int others = SG1->columnWidth(1) + SG1->columnWidth(2) + SG1->columnWidth(3);
  SG1->setColumnWidth(0, std::max(outerWidth - kWidthReserve - others, 0));
}

void TF_QVX::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  const bool local = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
    return url.isLocalFile();
  });
  if (local && event->source() == nullptr) event->acceptProposedAction();
}

void TF_QVX::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  if (files.isEmpty() || busy_) return;
  event->acceptProposedAction();
  // One archive dropped: it is opened. Anything else is added through the Add dialog.
  if (files.size() == 1 &&
      files.front().endsWith(ToQString(kArchiveExtension), Qt::CaseInsensitive) &&
      QFileInfo(files.front()).isFile()) {
    RememberFile(files.front());
    OpenArchive(files.front());
    return;
  }
  QStringList toAdd;
  for (const QString& file : files) {
    const std::string path = FromUser(file);
    if (platform::DirectoryExists(path)) {
      CollectFiles(path, toAdd);
    } else {
      toAdd << file;
    }
  }
  const QString archive =
      platform::TrimBlanks(currentArchive_).empty() ? QString() : ForDisplay(currentArchive_);
  AddThroughDialog(archive, toAdd);
}

void TF_QVX::LoadSection() {
  loaded_ = true;
  try {
    storage_.Open();
    if (!storage_.LoadPlacement()) return;
    if (const auto directory = storage_.Read("OpenDialog1_InitialDir")) {
      openDialogInitialDir_ = ToQString(*directory);
    }
  } catch (const std::exception& error) {
    Services.ShowException(error.what());
  }
}

void TF_QVX::SaveSection() {
  if (!loaded_) return;
  try {
    storage_.Open();
    storage_.SavePlacement(false);
    storage_.Write("OpenDialog1_InitialDir", ToStdString(openDialogInitialDir_));
  } catch (const std::exception& error) {
    Services.ShowException(error.what());
  }
}

}  // namespace qvx::ui
