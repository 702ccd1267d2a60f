#include "cli/CommandMode.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <string_view>

#include "cli/CommandProcessor.h"
#include "cli/CommandTexts.h"
#include "cli/DisplayWidth.h"
#include "engine/ArchiveError.h"
#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"
#include "platform/Beep.h"
#include "platform/Interrupt.h"
#include "platform/NativePath.h"
#include "platform/Terminal.h"

namespace qvx {

namespace {

constexpr const char* kProgramName = "qvx32w";

// A line of standard error is flushed at once, after whatever standard output holds, so that lines
// on the two keep their order where both go to one place (the C library of Windows buffers
// standard error in a file).
void PrintError(const std::string& line) {
  std::fflush(stdout);
  const std::string shown = platform::ToDisplayText(line) + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}

void PrintLine(const std::string& line) {
  std::string shown = platform::ToDisplayText(line);
  shown += '\n';
  std::fwrite(shown.data(), 1, shown.size(), stdout);
}

// The messages window on standard output. A line is printed once it is complete, that is when the
// next line begins or the command ends, so a line the engine extends afterwards (the ratio of an
// added file) is printed whole. Only the last line is kept: a long listing costs no memory. On a
// terminal each line is shown at once; into a file or a pipe the lines go in whole buffers.
class TerminalMessagesWindow final : public MessagesWindow {
 public:
  TerminalMessagesWindow() : live_(platform::IsTerminal(platform::StandardStream::Output)) {}
  ~TerminalMessagesWindow() override { Flush(); }

  void Clear() override {
    Flush();
    lineCount_ = 0;
    lastLine_.clear();
  }
  void Append(const std::string& line) override {
    PrintPending();
    lastLine_ = line;
    ++lineCount_;
    pending_ = true;
  }
  int LineCount() const override { return lineCount_; }
  std::string LastLine() const override { return lastLine_; }
  void ReplaceLastLine(const std::string& line) override {
    if (!pending_) {
      Append(line);
      return;
    }
    lastLine_ = line;
  }
  void Show() override {}
  void Hide() override {}

  // Prints the last line and hands everything printed to the system.
  void Flush() {
    PrintPending();
    std::fflush(stdout);
  }

 private:
  void PrintPending() {
    if (pending_) {
      PrintLine(lastLine_);
      if (live_) std::fflush(stdout);
    }
    pending_ = false;
  }

  bool live_;
  std::string lastLine_;
  int lineCount_ = 0;
  bool pending_ = false;  // the last line is not printed yet
};

// The listing grid as an aligned table: the heading row, then every row that holds something.
// Columns line up by the width the text takes on the terminal, not by its bytes: a name with
// accented, Cyrillic or East Asian letters takes fewer or more columns than it has bytes.
void PrintGrid(const InMemoryListingGrid& grid) {
  using ShownRow = std::array<std::string, kListingColumns>;
  std::vector<ShownRow> rows;
  for (int row = 0; row < grid.RowCount(); ++row) {
    ShownRow shown;
    bool filled = row == 0;
    for (int column = 0; column < kListingColumns; ++column) {
      const std::string cell = grid.Cell(column, row);
      filled = filled || !cell.empty();
      shown[static_cast<std::size_t>(column)] = platform::ToDisplayText(cell);
    }
    if (filled) rows.push_back(std::move(shown));
  }
  std::array<std::size_t, kListingColumns> widths{};
  for (const ShownRow& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    }
  }
  for (const ShownRow& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < widths.size(); ++column) {
      const std::string& cell = row[column];
      const std::size_t pad = widths[column] - DisplayWidth(cell);
      // Text columns are aligned left, the numbers right.
      line += column < 2 ? cell + std::string(pad, ' ') : std::string(pad, ' ') + cell;
      if (column + 1 < widths.size()) line += "  ";
    }
    while (line.ends_with(' ')) line.pop_back();
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

// Progress of long work on standard error, rewritten in place and erased when done; nothing when
// standard error is not a terminal.
class TerminalProgress {
 public:
  TerminalProgress() : enabled_(platform::IsTerminal(platform::StandardStream::Error)) {}
  ~TerminalProgress() { Erase(); }

  void Show(const std::string& text, int percent) {
    if (!enabled_) return;
    // What standard output holds goes first, so the progress line is drawn after it.
    std::fflush(stdout);
    std::string line = platform::ToDisplayText(text) + "  " + std::to_string(percent) + "%";
    if (DisplayWidth(line) > kWidth) line = "..." + std::string(TailWithinWidth(line, kWidth - 3));
    // Padded with blanks over the previous line rather than cleared by an escape sequence, which
    // a Windows console shows as text.
    line.append(kWidth - DisplayWidth(line), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    shown_ = true;
  }
  void Erase() {
    if (shown_) std::fprintf(stderr, "\r%s\r", std::string(kWidth, ' ').c_str());
    shown_ = false;
  }

 private:
  static constexpr std::size_t kWidth = 79;
  bool enabled_;
  bool shown_ = false;
};

}  // namespace

void PrintUsage() {
  for (const std::string& line : texts::UsageLines()) PrintLine(line);
  std::fflush(stdout);
}

int RunCommandMode(const std::vector<std::string>& words) {
  TerminalMessagesWindow messages;
  InMemoryListingGrid grid;
  TerminalProgress progress;
  CommandProcessor processor(messages, grid);

  processor.ParamList.push_back("");
  // Arguments are native paths: on POSIX every '/' becomes '\\'.
  for (const std::string& word : words)
    processor.ParamList.push_back(platform::FromNativePath(word));
  // An abandoned operation reports its text as an event (and then its cause) and raises it: print
  // it once.
  std::set<std::string> printedErrors;
  processor.OnEngineCreated = [&progress, &messages, &printedErrors](TZLBArchive& engine) {
    engine.OnErrorLogged = [&progress, &messages, &printedErrors](const std::string& text) {
      progress.Erase();
      messages.Flush();
      PrintError(std::string(kProgramName) + ": " + text);
      printedErrors.insert(text);
    };
    // Ctrl+C abandons the operation between two of its steps, as a Cancel button does.
    engine.OnProgress = [&progress](const std::string& text, int percent) {
      if (platform::InterruptRequested()) throw EArchiveCancelled();
      progress.Show(text, percent);
    };
  };
  platform::CatchInterrupts();

  int status = kExitSuccess;
  try {
    if (!processor.ExecuteCommand(false)) {
      status = kExitRefused;
      platform::SystemBeep();
    } else if (processor.ErrorCount() > 0) {
      status = kExitErrors;
    }
  } catch (const std::exception& error) {
    progress.Erase();
    messages.Flush();
    if (*error.what() != '\0' && !printedErrors.contains(error.what())) {
      PrintError(std::string(kProgramName) + ": " + error.what());
    }
    status = kExitFailed;
  }
  progress.Erase();
  messages.Flush();
  // A command that Ctrl+C abandoned ends as interrupted; one that came after its last step changes
  // nothing.
  if (status == kExitFailed && platform::InterruptRequested()) {
    std::fflush(stdout);
    platform::EndAsInterrupted();
  }
  const bool listed = status == kExitSuccess || status == kExitErrors;
  if (listed && processor.Command.front() == 'l' && processor.ListSizes) {
    PrintGrid(grid);
  }
  std::fflush(stdout);
  return status;
}

}  // namespace qvx
