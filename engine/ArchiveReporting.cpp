// The engine's error log and the report lines it writes into the messages window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ArchiveFormat.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/WindowsPath.h"

namespace qvx {
namespace {

// The column a ratio line's dots reach, and the longest "Add..." text a line keeps.
constexpr std::size_t kRatioColumn = 74;
constexpr std::size_t kLongestAddLine = 75;

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Opens the log for appending, creating it when missing. Another writer may create it between the
// existence test and the exclusive creation; the file is then opened as it stands.
platform::File OpenLogForAppend(const std::string& fileName) {
  if (platform::FileExists(fileName)) return platform::File::OpenReadWrite(fileName);
  try {
    return platform::File::CreateNew(fileName);
  } catch (const platform::IoError&) {
    return platform::File::OpenReadWrite(fileName);
  }
}

// A blank, then dots up to the ratio column after a line of `lineLength` characters; at least the
// blank.
std::string RatioFiller(std::size_t lineLength) {
  const std::size_t fillerLength = lineLength >= kRatioColumn - 1 ? 1 : kRatioColumn - lineLength;
  std::string filler(fillerLength, '.');
  filler.front() = ' ';
  return filler;
}

}  // namespace

void TZLBArchive::WriteErrorLog(const std::string& message) {
  // The log is a by-product of reporting an error: nothing that goes wrong here may disturb the
  // operation that is reporting it, but a log that cannot be written is reported.
  try {
    if (IsBlank(ErrorLogFileName)) ErrorLogFileName = texts::kDefaultErrorLogFileName;
    const std::string line =
        platform::FormatDateTime(platform::Now()) + " " + ArchiveFileName + ":" + message + "\r\n";
    platform::File log = OpenLogForAppend(ErrorLogFileName);
    log.Seek(0, platform::SeekOrigin::End);
    log.Write(line.data(), line.size());
    log.Close();
  } catch (...) {
    // Said once, without a log line of its own; the operation goes on.
    if (!errorLogFailureReported_) {
      errorLogFailureReported_ = true;
      LogError(texts::kErrorLogNotWritten + ErrorLogFileName, "", "");
    }
  }
}

void TZLBArchive::ReportProgress() {
  if (destroying_) return;
  switch (OperationKind) {
    case TOperationKind::Extract:
    case TOperationKind::Add:
    case TOperationKind::Update:
      ReportLine(OperationText, 0);
      break;
    case TOperationKind::RegistryRead:
    case TOperationKind::WriteRegistry:
    case TOperationKind::Idle:
      break;
  }
}

void TZLBArchive::ReportLine(const std::string& text, int percentage) {
  // Lines naming the password marker never show, and nothing may be appended to them.
  if (ContainsPasswordMarker(text)) {
    LastReportLine.clear();
    return;
  }
  // The ratio extends the line last written with dots to a fixed column and the percentage.
  if (text == texts::kPercentLine && percentage < 0 && !LastReportLine.empty()) {
    if (messages_.LineCount() >= 1) {
      const std::int64_t ratio = -static_cast<std::int64_t>(percentage);
      messages_.ReplaceLastLine(messages_.LastLine() + RatioFiller(LastReportLine.size()) + " " +
                                std::to_string(ratio) + "%");
    }
    return;
  }
  // A long "Adding" line keeps its end, where the file name is. The shortened text is what is
  // remembered, so it is also what a repetition is compared with.
  std::string line = text;
  if (line.starts_with("Add") && line.size() > kLongestAddLine) {
    line.erase(0, line.size() - kLongestAddLine);
  }
  if (line.empty()) return;
  if (line != LastReportLine && !text.starts_with('@')) messages_.Append(line);
  LastReportLine = std::move(line);
}

}  // namespace qvx
