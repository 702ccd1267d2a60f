/*
 * Turns ParamList into one command run. ExecuteCommand resets the per-command counters and calls
 * ParseWords, which reads the command letter and fills ArchiveName, DestPath, FileName,
 * NewFileName and the raw Switches text. Split and merge run directly. Every other letter goes
 * through ExecuteArchiveCommand: it merges a split archive first, creates a TZLBArchive and counts
 * its errors, then opens or creates the archive. Next, ParseSwitches applies Switches to the
 * engine and the password is checked. Last, RunOperation calls the engine method for the letter.
 * Failures that must stop the command are raised as ECommandFailed or EConvertError and left to
 * the caller.
 */
#include "cli/CommandProcessor.h"

#include <cctype>
#include <limits>
#include <memory>
#include <string_view>

#include "cli/CommandTexts.h"
#include "platform/FileNameCase.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx {

namespace {

// Longest command, operand or Switches text kept; Cut trims anything longer to this many bytes.
constexpr std::size_t kWordLimit = 255;
// Most bytes of a single switch word kept after its '-'.
constexpr std::size_t kSwitchBodyLength = 200;

// Blanks and control characters (codes 0 to 32) removed from both ends.
std::string TrimControl(std::string_view text) {
  // Example: "\t a \r" trims to "a"; a text made only of blanks gives "".
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return std::string(text.substr(first, last - first));
}

std::string Cut(std::string text) {
  if (text.size() > kWordLimit) text.resize(kWordLimit);
  return text;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  auto fail = [&text]() -> std::int32_t {
    throw EConvertError(texts::Format(texts::kNotValidInteger, text));
  };
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  // At most one sign is read, and it comes before any "$" or "0x" prefix.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  } else if (at + 1 < text.size() && text[at] == '0' &&
             (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  // A text that is empty or holds only blanks, a sign or a prefix is not a number.
  if (at >= text.size()) return fail();
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    int digit = 0;
    if (std::isdigit(c) != 0) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c) != 0) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return fail();
    }
    value = value * base + digit;
    // The limit is one above the int32 maximum so that "-2147483648" can pass here. It also stops
    // the 64-bit value from growing past any bound.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return fail();
  }
  if (negative) value = -value;
  // Example: "2147483648" passes the digit loop but fails here, while "-2147483648" is negated
  // first and converts.
  if (value > std::numeric_limits<std::int32_t>::max()) return fail();
  return static_cast<std::int32_t>(value);
}

CommandProcessor::CommandProcessor(MessagesWindow& messages, ListingGrid& grid)
    : messages_(messages), grid_(grid) {}

bool CommandProcessor::ExecuteCommand(bool UseFileList) {
  // These are reset before parsing, so a refused command leaves no counters from the previous one.
  SplitCount = 0;
  ListSizes = true;
  errorCount_ = 0;
  if (!ParseWords()) return false;

  switch (Command.front()) {
    case 's':
      SplitSize = kDefaultSplitSize;
      if (Switches.starts_with('@'))
        SplitSize = StrToInt(Switches.substr(1, Switches.find(';') - 1));
      SplitFile(ArchiveName);
      return true;
    case 'm':
      SplitCount = GetSplitCount(ArchiveName);
      MergeFile(ArchiveName);
      return true;
    default:
      return ExecuteArchiveCommand(UseFileList);
  }
}

bool CommandProcessor::ParseWords() {
  // Only the first letter of the command word counts, so "add" runs as a; the letter set matches
  // kInvalidCommand.
  Command = ParamList.size() > 1 ? platform::FoldAsciiCase(TrimControl(ParamList[1])) : "";
  Command = Cut(Command);
  if (Command.empty() ||
      std::string_view("abdelmrsux").find(Command.front()) == std::string_view::npos) {
    messages_.Append(texts::kInvalidCommand);
    messages_.Show();
    return false;
  }
  const char command = Command.front();
  const bool extracting = command == 'e' || command == 'x';
  // For every command but l, the window starts empty.
  if (command != 'l') messages_.Clear();

  Switches.clear();
  FileName.clear();
  NewFileName.clear();
  DestPath.clear();
  ArchiveName.clear();
  // Operands fill their slots in a fixed order; an empty word still takes its slot, so a missing
  // archive name is reported as such instead of shifting the words after it.
  enum class Slot { Archive, Destination, File, NewFile, None };
  Slot next = Slot::Archive;
  for (std::size_t i = 2; i < ParamList.size(); ++i) {
    // Where the file system ignores letter case, every operand but the archive name and every
    // switch argument is lowered; on a case-sensitive one they keep their letter case, since a
    // lowered name would point at another file.
    const std::string trimmed = TrimControl(ParamList[i]);
    // The folded word is used for switches and every operand except the archive name, which keeps
    // trimmed.
    const std::string word =
        platform::kFileNamesIgnoreCase ? platform::FoldAsciiCase(trimmed) : trimmed;
    if (word.starts_with('-')) {
      // Example: "-w*.hlp" appends "w*.hlp;". The whole Switches text is cut to kWordLimit, so
      // switches that come late can be lost.
      Switches = Cut(Switches + word.substr(1, kSwitchBodyLength) + ";");
      continue;
    }
    switch (next) {
      case Slot::Archive:
        ArchiveName = trimmed.empty() ? trimmed : Cut(WithDefaultExtension(trimmed));
        // Only e and x take a destination before the file mask.
        next = extracting ? Slot::Destination : Slot::File;
        break;
      case Slot::Destination:
        DestPath = Cut(word);
        next = Slot::File;
        break;
      case Slot::File:
        FileName = Cut(word);
        next = Slot::NewFile;
        if (command == 'a' || command == 'b' || command == 'u') {
          // Example: "\db\*.dbf" checks that "\db" exists. A mask without a backslash is not
          // checked.
          const auto slash = FileName.rfind('\\');
          if (slash != std::string::npos) {
            const std::string directory = FileName.substr(0, slash);
            if (!platform::DirectoryExists(directory)) {
              messages_.Append(texts::kDirectory + directory + texts::kNotExists);
              return false;
            }
          }
        }
        break;
      case Slot::NewFile:
        NewFileName = Cut(word);
        // Any further operands are ignored.
        next = Slot::None;
        break;
      case Slot::None:
        break;
    }
  }
  // "." or a missing destination for e and x both mean the current directory.
  if (DestPath == "." || (DestPath.empty() && extracting)) DestPath = platform::CurrentDirectory();
  return true;
}

bool CommandProcessor::ExecuteArchiveCommand(bool useFileList) {
  const char command = Command.front();
  // GetSplitCount may raise IoError for an unreadable file. A first piece is merged back before
  // the engine opens it.
  SplitCount = GetSplitCount(ArchiveName);
  if (SplitCount > 0) {
    messages_.Append(texts::kArchiveIsSplit);
    MergeFile(ArchiveName);
  }

  // The engine's last error text outlives the engine, whose closing may still report one.
  std::string lastError;
  auto engine = std::make_unique<TZLBArchive>(messages_);
  // The front end attaches its handlers first. The counting handler below then wraps whatever
  // handler it set, so both run.
  if (OnEngineCreated) OnEngineCreated(*engine);
  // Every error the engine reports counts, whoever else listens to it.
  engine->OnErrorLogged = [this, &lastError,
                           forward = engine->OnErrorLogged](const std::string& text) {
    ++errorCount_;
    lastError = text;
    if (forward) forward(text);
  };

  if (ArchiveName.empty()) {
    messages_.Append(texts::kInvalidArchiveName);
    engine.reset();
    messages_.Show();
    return false;
  }

  bool created = false;
  if (command != 'e' && command != 'x') {
    // e and x do not open the archive here; ExtractFiles gets its name.
    if (platform::FileExists(ArchiveName)) {
      // A file that cannot be read as an archive is never written over; the command ends with
      // the engine's reason.
      if (!engine->OpenArchive(ArchiveName)) throw ECommandFailed(lastError);
    } else if (command == 'a' || command == 'b') {
      engine->CreateArchive(ArchiveName);
      created = true;
    } else if (!platform::HasWildcard(ArchiveName)) {
      // Fail writes the line and raises, so the command ends here.
      Fail(texts::kArchiveNotFound + ArchiveName);
    } else {
      // A mask matches no archive for these commands; nothing is written to the window for it.
      throw ECommandFailed(texts::kArchiveNotFound + ArchiveName);
    }
  }

  // Switches are applied only after the archive is open or created.
  ParseSwitches(*engine);

  // A newly created archive, extraction and the -+ switch all skip the check.
  if (!created && command != 'e' && command != 'x' && !NoPasswordCheck &&
      !engine->CheckPassword()) {
    messages_.Clear();
    messages_.Append(texts::kLineInvalidPassword + ArchiveName);
    messages_.Append(texts::kUsePassword);
    messages_.Show();
    engine->CloseArchive();
    return false;
  }

  RunOperation(*engine, useFileList);
  engine->CloseArchive();
  return true;
}

void CommandProcessor::RunOperation(TZLBArchive& engine, bool useFileList) {
  const char command = Command.front();
  switch (command) {
    case 'a':
    case 'b': {
      // A blank mask means every file of the current directory.
      if (platform::TrimBlanks(FileName).empty()) FileName = platform::CurrentDirectory() + "\\*.*";
      if (command == 'b') {
        engine.SavePaths = false;
        engine.ExtractWithPath = false;
      }
      if (useFileList) {
        engine.AddFileList(SelectedFiles);
      } else {
        engine.AddFiles(FileName);
      }
      break;
    }
    case 'e':
    case 'x':
      // Example: "backup" becomes "backup\".
      if (!DestPath.empty() && !DestPath.ends_with('\\')) DestPath += '\\';
      engine.ExtractWithPath = command == 'x';
      engine.ExtractFiles(ArchiveName, DestPath, FileName);
      break;
    case 'u':
      engine.UpdateFiles(FileName);
      break;
    case 'd':
      if (useFileList) {
        // The selected keys are copied, and each one deletes one entry.
        std::vector<std::string> keys = SelectedFiles;
        engine.DeleteEntries(keys);
      } else {
        engine.DeleteFiles(FileName);
      }
      break;
    case 'r':
      engine.RenameEntry(FileName, NewFileName);
      break;
    case 'l':
      engine.ListFiles(FileName, ListSizes, grid_);
      break;
    default:
      break;
  }
}

void CommandProcessor::ParseSwitches(TZLBArchive& engine) {
  // Every engine property and processor flag set by a switch is reset first, so only this
  // command's switches apply.
  SplitSize = kDefaultSplitSize;
  engine.CompressionLevel = fcDefault;
  engine.AddWithoutHiddenFiles = false;
  engine.AddWithoutSysFiles = false;
  engine.AddWithoutReadOnlyFiles = false;
  engine.RefreshSameOrOlder = false;
  engine.WithoutFiles.clear();
  engine.ExtractBehindFoolder.clear();
  engine.SubDirLowLevel = -1;
  engine.Password.clear();
  engine.CreateErrorLog = false;
  engine.ErrorLogFileName = texts::kDefaultErrorLogFileName;
  engine.SavePaths = true;
  engine.ExtractWithPath = true;
  ListSizes = true;
  NoPasswordCheck = false;

  // Each pass takes the text before the first ';' and erases it. Switches is therefore empty
  // afterwards, and a later switch overrides an earlier one, e.g. "-m -f" ends at fastest.
  for (auto end = Switches.find(';'); end != std::string::npos; end = Switches.find(';')) {
    const std::string segment = TrimControl(std::string_view(Switches).substr(0, end));
    Switches.erase(0, end + 1);
    if (segment.empty()) continue;
    // The switch letter is compared without case; its argument keeps its letter case.
    auto arg = [&segment](std::size_t length) { return segment.substr(1, length); };
    switch (platform::FoldAsciiCase(segment.front())) {
      case 'm':
        engine.CompressionLevel = fcMaximum;
        break;
      case 'd':
        engine.CompressionLevel = fcDefault;
        break;
      case 'f':
        engine.CompressionLevel = fcFastest;
        break;
      case 'h':
        engine.AddWithoutHiddenFiles = true;
        break;
      case 's':
        engine.AddWithoutSysFiles = true;
        break;
      case 'r':
        engine.AddWithoutReadOnlyFiles = true;
        break;
      case 'o':
        engine.RefreshSameOrOlder = true;
        break;
      case 'i':
        ListSizes = false;
        break;
      case 'w':
        engine.WithoutFiles = TrimControl(arg(200));
        break;
      case '$':
        engine.ExtractBehindFoolder = arg(200);
        break;
      case '#':
        // StrToInt may raise EConvertError, which ends the command.
        engine.SubDirLowLevel = StrToInt(arg(100));
        break;
      case 'p':
        engine.Password = TrimControl(arg(200));
        break;
      case 't':
        engine.CreateErrorLog = true;
        // A bare -t keeps the default log name.
        if (segment.size() > 1) engine.ErrorLogFileName = TrimControl(arg(400));
        break;
      case '@':
        SplitSize = StrToInt(arg(200));
        break;
      case '+':
        NoPasswordCheck = true;
        break;
      // Unknown switch letters are ignored.
      default:
        break;
    }
  }
}

void CommandProcessor::Fail(const std::string& line) {
  messages_.Append(line);
  throw ECommandFailed(line);
}

void CommandProcessor::WriteUsage() {
  for (const std::string& line : texts::UsageLines()) messages_.Append(line);
}

}  // namespace qvx
