#pragma once
// The command processor: turns a list of command words into one run of the archive engine or of
// the file splitter. The window front end and command mode both fill ParamList and call
// ExecuteCommand; what the command did goes to the messages window and the listing grid.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ListingGrid.h"
#include "engine/MessagesWindow.h"
#include "engine/ZLIBArchiveW.h"

namespace qvx {

// Raised when a text is not a valid 32-bit integer ("'%s' is not a valid integer value").
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a command cannot go on after its message: an archive that is missing or cannot be
// opened or read where one is needed, or a split or merge that must not run. Nothing has been
// written for the command.
class ECommandFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text to 32-bit integer: optional blanks, an optional sign, then decimal digits, or hexadecimal
// ones after "$" or "0x". Raises EConvertError with the text.
std::int32_t StrToInt(const std::string& text);

inline constexpr std::int32_t kDefaultSplitSize = 1456000;

class CommandProcessor {
 public:
  // The processor writes into `messages` and `grid`, which must outlive it.
  CommandProcessor(MessagesWindow& messages, ListingGrid& grid);

  // Item 0 is not read; item 1 is the command word; then switch words and operands.
  std::vector<std::string> ParamList;
  // With UseFileList: for commands a and b the files picked in the main window's Add dialog; for
  // d the keys of the rows chosen in the listing, each deleting one entry.
  std::vector<std::string> SelectedFiles;

  // Called with each engine object right after it is created, so a front end can attach its
  // handlers (errors, progress) to it.
  std::function<void(TZLBArchive&)> OnEngineCreated;

  // The command-word globals and settings, as the last command left them.
  std::string Command;
  std::string Switches;
  std::string ArchiveName;
  std::string DestPath;
  std::string FileName;
  std::string NewFileName;
  std::int32_t SplitSize = kDefaultSplitSize;
  std::int32_t SplitCount = 0;
  bool ListSizes = true;
  bool NoPasswordCheck = false;

  // Runs the command in ParamList. False when the command was refused; true otherwise, also when
  // the engine reported errors (ErrorCount tells). Exceptions pass to the caller.
  bool ExecuteCommand(bool UseFileList);
  // Applies Switches to the engine's properties, after resetting them.
  void ParseSwitches(TZLBArchive& engine);
  // Appends the usage text to the messages window.
  void WriteUsage();

  // The piece count of a split file's header; 0 when the file is not a first piece. A file that
  // exists but cannot be read raises IoError: whether it is split cannot be known.
  std::int32_t GetSplitCount(const std::string& fileName);
  // Splits the file into SplitSize pieces: the file itself (with the split header), then name1...
  void SplitFile(const std::string& fileName);
  // Joins the SplitCount pieces whose first piece is the file.
  void MergeFile(const std::string& fileName);

  // Errors the engine reported during the last command.
  int ErrorCount() const { return errorCount_; }

 private:
  // Writes the line that says why the command cannot go on, then ends it with ECommandFailed
  // carrying the same text.
  [[noreturn]] void Fail(const std::string& line);
  bool ParseWords();
  bool ExecuteArchiveCommand(bool useFileList);
  void RunOperation(TZLBArchive& engine, bool useFileList);

  MessagesWindow& messages_;
  ListingGrid& grid_;
  int errorCount_ = 0;
};

}  // namespace qvx
