#include "ui/QVXW1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>
#include <exception>

#include "engine/ArchiveError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"
#include "ui/ArchiveFileType.h"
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

std::optional<QString> RunOpenDialog1(QWidget* owner, const QString& initialDir) {
  QFileDialog OpenDialog1(owner, QString(), initialDir);
  OpenDialog1.setNameFilters({ArchiveFilter(), QStringLiteral("*.* (*)")});
  OpenDialog1.setDefaultSuffix(ArchiveSuffix());
  OpenDialog1.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return OpenDialog1.selectedFiles().front();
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

  Services.ShowAddDialog = ShowAddDialog;
  Services.ShowExtractDialog = ShowExtractDialog;
  Services.RunOpenDialog = [this](const QString& initialDir) {
    return RunOpenDialog1(this, initialDir);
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
  };
}

// --- Command words ---------------------------------------------------------------------------

void TF_QVX::AppendPasswordWord() {
  if (options_->CheckBox2->isChecked())
    ParamList().push_back("-p" + Trimmed(options_->Edit2->text()));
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

std::optional<bool> TF_QVX::Execute(bool useFileList) {
  busy_ = true;
  errorEvents_.clear();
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
  if (!result) Services.ShowException(abandonedBy.empty() ? kAbandoned : abandonedBy);
  return result;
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
  return Execute(false);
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
  const auto chosen = Services.RunOpenDialog(openDialogInitialDir_);
  if (!chosen) return;
  OpenArchive(*chosen);
}

void TF_QVX::OpenArchive(const QString& fileName) {
  if (busy_) return;
  const std::string name = FromUser(QDir::current().absoluteFilePath(fileName));
  ParamList() = {"", "l"};
  AppendPasswordWord();
  ParamList().push_back(name);
  if (Execute(false).value_or(false)) {
    currentArchive_ = name;
    SetArchiveCaption();
  }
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
  if (busy_) return;
  const QString text = ToQString(Services.ShowAddDialog());
  std::vector<std::string>& selected = processor_->SelectedFiles;
  selected.clear();
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    selected.push_back(FromUser(line));
  }
  if (selected.empty()) return;
  currentArchive_ = selected.front();
  selected.erase(selected.begin());

  ParamList() = {""};
  AddCommandWords('a');
  ParamList().push_back(currentArchive_);
  if (!RunWithMessages(true)) return;
  const std::optional<bool> listed = Relist(true);
  if (listed && !*listed) Services.Beep();
}

void TF_QVX::Spitfile1Click() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(openDialogInitialDir_);
  if (!chosen) return;
  ParamList() = {""};
  AddCommandWords('s');
  ParamList().push_back(FromUser(*chosen));
  RunWithMessages(false);
}

void TF_QVX::MergeFile1Click() {
  if (busy_) return;
  const auto chosen = Services.RunOpenDialog(openDialogInitialDir_);
  if (!chosen) return;
  ParamList() = {"", "m", FromUser(*chosen)};
  RunWithMessages(false);
}

void TF_QVX::Deletefromarchive1Click() {
  if (busy_) return;
  const int row = SG1->CurrentGridRow();
  if (row <= 0 || platform::TrimBlanks(currentArchive_).empty()) return;
  const std::string name = SG1->Cell(0, row);
  if (platform::TrimBlanks(name).empty()) {
    Services.Beep();
    return;
  }
  ParamList() = {"", "d"};
  AppendPasswordWord();
  ParamList().push_back(currentArchive_);
  ParamList().push_back(name);
  if (!RunWithMessages(false)) return;
  Relist(false);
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
