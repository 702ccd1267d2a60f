// Report lines in the messages window, progress lines per operation kind, and the error log.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/ZLIBArchiveW.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

// Opens the engine's operation state and archive name to the tests.
class ReportingArchive : public TZLBArchive {
 public:
  using TZLBArchive::TZLBArchive;
  void SetArchiveFileName(const std::string& name) { ArchiveFileName = name; }
  void SetOperationState(TOperationKind kind, const std::string& text) {
    OperationKind = kind;
    OperationText = text;
  }
};

std::string Dots(std::size_t count) {
  return std::string(count, '.');
}

// One step of a report sequence: a ReportLine call, or something else happening to the window
// between calls.
struct Step {
  enum Kind { Report, ClearWindow, AppendDirectly } kind;
  std::string text;
  int percentage = 0;
};
Step R(std::string text, int percentage = 0) {
  return {Step::Report, std::move(text), percentage};
}
Step Clear() {
  return {Step::ClearWindow, "", 0};
}
Step Direct(std::string line) {
  return {Step::AppendDirectly, std::move(line), 0};
}

struct ReportCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> lines;  // the window afterwards, starting from an empty window
  std::string lastReportLine;
};
void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kAddLine = "Adding C:\\data\\report.txt";  // 25 characters
// "Adding " and a path: 100 characters, of which a line keeps the last 75.
const std::string kLongAdd = "Adding C:\\" + std::string(81, 'x') + "\\long.txt";
const std::string kLongAddShown = kLongAdd.substr(25);
const std::string k73 = "Extracting " + std::string(62, 'e');
const std::string k72 = "Extracting " + std::string(61, 'e');

class ReportLineTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportLineTest, WritesTheExpectedWindowLines) {
  InMemoryMessagesWindow window;
  window.Clear();
  ReportingArchive archive(window);
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Report:
        archive.ReportLine(step.text, step.percentage);
        break;
      case Step::ClearWindow:
        window.Clear();
        break;
      case Step::AppendDirectly:
        window.Append(step.text);
        break;
    }
  }
  EXPECT_EQ(window.lines(), GetParam().lines);
  EXPECT_EQ(archive.lastReportLine(), GetParam().lastReportLine);
}

INSTANTIATE_TEST_SUITE_P(
    ReportLine, ReportLineTest,
    ::testing::Values(
        // The dots end at column 74, then a blank and the ratio.
        ReportCase{"RatioPadsToColumn74",
                   {R(kAddLine), R("@PERCENT@", -43)},
                   {kAddLine + " " + Dots(48) + " 43%"},
                   kAddLine},
        ReportCase{"LongAddKeepsItsLast75CharactersAndGetsASingleBlankFiller",
                   {R(kLongAdd), R("@PERCENT@", -7)},
                   {kLongAddShown + "  7%"},
                   kLongAddShown},
        ReportCase{"FillerIsJustTheBlankFrom73Characters",
                   {R(k73), R("@PERCENT@", -1), R(k72), R("@PERCENT@", -2)},
                   {k73 + "  1%", k72 + " . 2%"},
                   k72},
        // Only "Add..." texts are shortened.
        ReportCase{"OtherLongTextsStayWhole",
                   {R("Extracting " + std::string(90, 'z'))},
                   {"Extracting " + std::string(90, 'z')},
                   "Extracting " + std::string(90, 'z')},
        ReportCase{"RepeatedTextIsWrittenOnceInARow",
                   {R("Extracting a"), R("Extracting a"), R("Extracting b"), R("Extracting a")},
                   {"Extracting a", "Extracting b", "Extracting a"},
                   "Extracting a"},
        // The remembered line is the shortened one; a repetition compares equal to it.
        ReportCase{"RepeatedLongAddIsWrittenOnce",
                   {R(kLongAdd), R(kLongAdd)},
                   {kLongAddShown},
                   kLongAddShown},
        // The marker clears the last report line, so the ratio meant for it finds none; like every
        // text that reaches the last step, it is then remembered.
        ReportCase{"MarkerTextIsHiddenAndStopsTheFollowingRatio",
                   {R(kAddLine), R("Adding C:\\x\\qvx32pwdsecret"), R("@PERCENT@", -50)},
                   {kAddLine},
                   "@PERCENT@"},
        // Only the marker in its own letters is hidden: another file's name shows.
        ReportCase{"MarkerInOtherLettersIsAnOrdinaryName",
                   {R("Extracting C:\\QVX32PWDsecret")},
                   {"Extracting C:\\QVX32PWDsecret"},
                   "Extracting C:\\QVX32PWDsecret"},
        ReportCase{"RatioWithNothingReportedIsNotWritten", {R("@PERCENT@", -50)}, {}, "@PERCENT@"},
        ReportCase{"RatioWithoutNegativePercentageIsNotWritten",
                   {R(kAddLine), R("@PERCENT@", 0)},
                   {kAddLine},
                   "@PERCENT@"},
        ReportCase{"TextsBeginningWithAtAreNotWritten", {R("@note")}, {}, "@note"},
        ReportCase{"EmptyTextChangesNothing",
                   {R("Extracting a"), R(""), R("Extracting a")},
                   {"Extracting a"},
                   "Extracting a"},
        ReportCase{"RatioSkippedWhenTheWindowIsEmpty",
                   {R(kAddLine), Clear(), R("@PERCENT@", -43)},
                   {},
                   kAddLine},
        // The window's own last line is extended; the filler is measured on the last report line.
        ReportCase{"RatioExtendsWhateverLineIsLastInTheWindow",
                   {R(kAddLine), Direct("Error x"), R("@PERCENT@", -10)},
                   {kAddLine, "Error x " + Dots(48) + " 10%"},
                   kAddLine},
        ReportCase{"MostNegativePercentage",
                   {R(kAddLine), R("@PERCENT@", INT_MIN)},
                   {kAddLine + " " + Dots(48) + " 2147483648%"},
                   kAddLine}),
    [](const ::testing::TestParamInfo<ReportCase>& param) {
      return std::string(param.param.name);
    });

TEST(ArchiveReportingTest, ReportProgressWritesOnlyForExtractAddAndUpdate) {
  const struct {
    TOperationKind kind;
    bool written;
  } cases[] = {
      {TOperationKind::RegistryRead, false},
      {TOperationKind::Extract, true},
      {TOperationKind::Add, true},
      {TOperationKind::Update, true},
      {TOperationKind::WriteRegistry, false},
      {TOperationKind::Idle, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    InMemoryMessagesWindow window;
    window.Clear();
    ReportingArchive archive(window);
    archive.SetOperationState(c.kind, "Working on a.txt");
    archive.ReportProgress();
    EXPECT_EQ(window.lines(), c.written ? std::vector<std::string>{"Working on a.txt"}
                                        : std::vector<std::string>{});
  }
}

// "YYYY-MM-DD HH:MM:SS" (the time is left out at exactly midnight), a blank, the archive name, a
// colon and the message, ended by CR LF.
std::regex LogLinePattern(const std::string& archiveName, const std::string& message) {
  return std::regex(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})? )" +
                    std::regex_replace(archiveName + ":" + message,
                                       std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                    "\r\n");
}

std::vector<std::string> SplitAfterCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end + 2 - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start));
  return lines;
}

class ErrorLogTest : public test::ScratchDirTest {
 protected:
  std::string LogText(const std::string& relative) const {
    const test::Bytes bytes = ReadNative(relative);
    return std::string(bytes.begin(), bytes.end());
  }

  InMemoryMessagesWindow window_;
  ReportingArchive archive_{window_};
};

TEST_F(ErrorLogTest, AppendsLinesAndKeepsWhatTheFileHeld) {
  WriteNative("log.txt", "earlier line\r\n");
  archive_.ErrorLogFileName = WinPath("log.txt");
  archive_.SetArchiveFileName("C:\\x\\a.qvx");
  archive_.WriteErrorLog("File not found \\docs\\a.txt");
  archive_.WriteErrorLog("Index bounds");

  const std::vector<std::string> lines = SplitAfterCrLf(LogText("log.txt"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier line\r\n");
  EXPECT_TRUE(
      std::regex_match(lines[1], LogLinePattern("C:\\x\\a.qvx", "File not found \\docs\\a.txt")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], LogLinePattern("C:\\x\\a.qvx", "Index bounds")))
      << lines[2];
}

TEST_F(ErrorLogTest, CreatesAMissingLogWithoutAnArchiveName) {
  archive_.ErrorLogFileName = WinPath("new.txt");
  archive_.WriteErrorLog("No archive open");
  const std::vector<std::string> lines = SplitAfterCrLf(LogText("new.txt"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], LogLinePattern("", "No archive open"))) << lines[0];
}

TEST_F(ErrorLogTest, AFailureIsReportedOnceAndTheOperationGoesOn) {
  MakeDirNative("adir");
  std::vector<std::string> events;
  archive_.OnErrorLogged = [&events](const std::string& text) { events.push_back(text); };
  for (const std::string& name : {std::string("\\nonexistent-dir-xyz\\log.txt"), WinPath("adir")}) {
    SCOPED_TRACE(name);
    archive_.ErrorLogFileName = name;
    EXPECT_NO_THROW(archive_.WriteErrorLog("Index bounds"));
    EXPECT_EQ(archive_.ErrorLogFileName, name);
  }
  EXPECT_EQ(events, std::vector<std::string>{
                        "Unable to write the error log \\nonexistent-dir-xyz\\log.txt"});
  EXPECT_EQ(window_.lines(), std::vector<std::string>{""});  // the new window's empty line
  EXPECT_EQ(ListNative(), std::vector<std::string>{"adir"});
  EXPECT_TRUE(ListNative("adir").empty());
}

TEST_F(ErrorLogTest, BlankNameFallsBackToTheDefault) {
  // POSIX: in the current directory, since the root cannot be written. Windows: at the root of
  // the current drive (C: here, which Wine keeps inside its prefix).
  const test::CurrentDirectoryScope here(platform::kWindowsSystem ? "C:\\" : NativePath());
  const std::string expected = platform::kWindowsSystem ? "\\QVX_ERR.txt" : "QVX_ERR.txt";
  const std::string native = platform::kWindowsSystem ? "C:" + expected : NativePath(expected);
  std::filesystem::remove(native);
  archive_.ErrorLogFileName = "   ";
  archive_.WriteErrorLog("Index bounds");
  EXPECT_EQ(archive_.ErrorLogFileName, expected);
  std::ifstream in(native, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::filesystem::remove(native);
  const std::vector<std::string> lines = SplitAfterCrLf(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], LogLinePattern("", "Index bounds"))) << lines[0];
}

}  // namespace
}  // namespace qvx
