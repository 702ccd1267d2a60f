/*
 * Checks the parse phase of CommandProcessor: how command words fill its operand fields, how the
 * switch text sets the archive engine, which commands are refused and with what messages, how
 * StrToInt reads numbers, and the usage text. CommandTest makes the scratch directory current in
 * SetUp before it records cwd. It restores the earlier directory in TearDown before the base class
 * runs. Run places the words after an empty first entry of ParamList, calls ExecuteCommand and
 * turns a thrown exception into its text, so a test can check both the result and the error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "cli/CommandProcessor.h"
#include "cli/CommandTexts.h"
#include "platform/FileNameCase.h"
#include "platform/NativePath.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

// An operand or switch text as the parse phase stores it: lowered where file names ignore letter
// case, as typed where they do not.
std::string AsParsed(const std::string& text) {
  // For example, "*.TXT" is compared in its folded form where names ignore case, and as "*.TXT"
  // elsewhere.
  return platform::kFileNamesIgnoreCase ? platform::FoldAsciiCase(text) : text;
}

// The error log's default name: the root of the current drive on Windows; on POSIX, where that
// cannot be written, the current directory.
const char* const kDefaultLog = platform::kWindowsSystem ? "\\QVX_ERR.txt" : "QVX_ERR.txt";

// Runs commands in a scratch directory that is also the current directory.
class CommandTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // getcwd with a null buffer allocates the text, so it is freed once copied into
    // previousDirectory_.
    char* previous = getcwd(nullptr, 0);
    previousDirectory_ = previous;
    free(previous);
    ASSERT_EQ(chdir(NativePath().c_str()), 0);
    cwd = platform::CurrentDirectory();
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
    ScratchDirTest::TearDown();
  }

  // What running the words gave: the result, or the text of the exception that ended it.
  struct Outcome {
    std::optional<bool> result;
    std::string exception;
  };
  Outcome Run(const std::vector<std::string>& words) {
    processor.ParamList = {""};
    processor.ParamList.insert(processor.ParamList.end(), words.begin(), words.end());
    Outcome outcome;
    try {
      outcome.result = processor.ExecuteCommand(false);
    } catch (const std::exception& e) {
      outcome.exception = e.what();
    }
    return outcome;
  }

  InMemoryMessagesWindow window;
  InMemoryListingGrid grid;
  CommandProcessor processor{window, grid};
  std::string cwd;

 private:
  std::string previousDirectory_;
};

TEST_F(CommandTest, RefusedCommandsSayWhyAndRunNothing) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> lines;
    bool shown;
  };
  // Each refused command returns false; an empty word list and blank words are refused like an
  // unknown letter.
  const Case cases[] = {
      {{"c", "arc"}, {"", texts::kInvalidCommand}, true},
      {{"q"}, {"", texts::kInvalidCommand}, true},
      {{""}, {"", texts::kInvalidCommand}, true},
      {{"  "}, {"", texts::kInvalidCommand}, true},
      {{}, {"", texts::kInvalidCommand}, true},
      // The directory test runs after the window was cleared and does not show it.
      {{"add", "aaa", "\\nodir\\*.*"}, {"Directory \\nodir not exists"}, false},
      {{"u", "aaa", "\\*.txt"}, {"Directory  not exists"}, false},
      // An empty word takes the archive's place: the destination is not taken for the archive.
      {{"x", "", "dest"}, {"Invalid archive name"}, true},
  };
  for (const auto& c : cases) {
    // A fresh window for each case keeps lines of earlier cases out of window.lines().
    window = InMemoryMessagesWindow();
    const Outcome outcome = Run(c.words);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.exception;
    EXPECT_FALSE(*outcome.result);
    EXPECT_EQ(window.lines(), c.lines);
    EXPECT_EQ(window.visible(), c.shown);
  }
  EXPECT_TRUE(ListNative().empty()) << "a refused command writes nothing";
}

TEST_F(CommandTest, WordsFillTheirOperandsInOrder) {
  struct Case {
    std::vector<std::string> words;
    std::string command, archive, dest, file, newFile, switches;
  };
  // l on a missing archive stops after the parse phase, so these only parse.
  const Case cases[] = {
      {{"list", "x.dat"}, "list", "x.dat", "", "", "", ""},
      {{"l", "arch."}, "l", "arch.", "", "", "", ""},
      {{"l", "dir\\a.b"}, "l", "dir\\a.b", "", "", "", ""},
      {{"l", "arch"}, "l", "arch.qvx", "", "", "", ""},
      {{"l", ".\\arch"}, "l", ".\\arch.qvx", "", "", "", ""},
      {{"l", "c:\\my.dir\\arch"}, "l", "c:\\my.dir\\arch.qvx", "", "", "", ""},
      {{"L", "-m", "Arch", "-i", "*.TXT"}, "l", "Arch.qvx", "", "*.TXT", "", "m;i;"},
      {{"l", "arch", "*.txt", "-m", "new", "extra", "words"},
       "l",
       "arch.qvx",
       "",
       "*.txt",
       "new",
       "m;"},
      {{"r", "arch", "old", "New"}, "r", "arch.qvx", "", "old", "New", ""},
      {{"l", "-pAb;M", "arch"}, "l", "arch.qvx", "", "", "", "pAb;M;"},
      {{"l", "-", "arch"}, "l", "arch.qvx", "", "", "", ";"},
  };
  // A name without a dot gains ".qvx", while "arch." and "a.b" stay as typed. Switch words may
  // stand anywhere, words after the new name are dropped, the command letter is lowered ("L" to
  // "l"), and a lone "-" adds just ";".
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.words);
    // Every archive is missing, so each run ends in this exception. ArchiveName is compared
    // without AsParsed, so "Arch.qvx" keeps its capital.
    EXPECT_EQ(outcome.exception, "Archive not found " + c.archive) << c.words[1];
    EXPECT_EQ(processor.Command, c.command);
    EXPECT_EQ(processor.ArchiveName, c.archive);
    EXPECT_EQ(processor.DestPath, AsParsed(c.dest));
    EXPECT_EQ(processor.FileName, AsParsed(c.file));
    EXPECT_EQ(processor.NewFileName, AsParsed(c.newFile));
    EXPECT_EQ(processor.Switches, AsParsed(c.switches));
  }
}

TEST_F(CommandTest, SwitchWordsAreCollectedAndCut) {
  // Each word gives at most 200 characters; the whole text is cut at 255, so the last segment
  // loses its closing ";" and is never applied.
  Run({"l", "-pAb;M", "-" + std::string(300, 'w'), "-" + std::string(300, 'x'), "arch"});
  // Worked numbers: "pAb;M;" is 6 characters, and the 200 w's with their ";" bring it to 207,
  // leaving 48 x's before the cut at 255.
  EXPECT_EQ(processor.Switches,
            AsParsed("pAb;M;" + std::string(200, 'w') + ";" + std::string(48, 'x')));
}

TEST_F(CommandTest, ExtractDestinationDefaultsToTheCurrentDirectory) {
  struct Case {
    std::vector<std::string> words;
    std::string dest, file;
  };
  // With no third word, or with ".", the destination is cwd. A lone mask such as "*.dbf" is still
  // taken as the destination; only a fourth word becomes FileName.
  const Case cases[] = {
      {{"e", "arc"}, cwd, ""},
      {{"e", "arc", "."}, cwd, ""},
      {{"x", "arc", "backup"}, "backup", ""},
      {{"e", "arc", "*.dbf"}, "*.dbf", ""},
      {{"e", "arc", "out", "*.dbf"}, "out", "*.dbf"},
  };
  for (const auto& c : cases) {
    Run(c.words);
    // The execution phase appends the backslash before it extracts.
    const std::string dest = c.dest.ends_with('\\') ? c.dest : c.dest + "\\";
    EXPECT_EQ(processor.DestPath, dest) << c.words.back();
    EXPECT_EQ(processor.FileName, c.file);
  }
}

TEST_F(CommandTest, ParseSwitchesSetsTheEngineAndLaterSwitchesWin) {
  TZLBArchive engine(window);
  struct Case {
    std::string switches;
    std::function<void(const TZLBArchive&, const CommandProcessor&)> check;
  };
  // Later switches win, so in "m;f;" the f gives fastest. Blanks around "w *.Hlp " and after
  // "pSecret " are dropped, yet "$ Docs" keeps its leading blank. "#$10" is read as hexadecimal
  // 16, and the unknown letters and empty segment in "z;?;;" change nothing.
  const Case cases[] = {
      {"",
       [](const TZLBArchive& e, const CommandProcessor& p) {
         EXPECT_EQ(e.CompressionLevel, fcDefault);
         EXPECT_EQ(e.SubDirLowLevel, -1);
         EXPECT_TRUE(e.SavePaths);
         EXPECT_TRUE(e.ExtractWithPath);
         EXPECT_EQ(e.ErrorLogFileName, kDefaultLog);
         EXPECT_TRUE(p.ListSizes);
         EXPECT_FALSE(p.NoPasswordCheck);
       }},
      {"m;f;", [](const TZLBArchive& e,
                  const CommandProcessor&) { EXPECT_EQ(e.CompressionLevel, fcFastest); }},
      {"mx;", [](const TZLBArchive& e,
                 const CommandProcessor&) { EXPECT_EQ(e.CompressionLevel, fcMaximum); }},
      {"h;s;r;o;i;+;",
       [](const TZLBArchive& e, const CommandProcessor& p) {
         EXPECT_TRUE(e.AddWithoutHiddenFiles && e.AddWithoutSysFiles && e.AddWithoutReadOnlyFiles);
         EXPECT_TRUE(e.RefreshSameOrOlder);
         EXPECT_FALSE(p.ListSizes);
         EXPECT_TRUE(p.NoPasswordCheck);
       }},
      {"w *.Hlp ;$ Docs;#0;pSecret ;",
       [](const TZLBArchive& e, const CommandProcessor&) {
         EXPECT_EQ(e.WithoutFiles, "*.Hlp");
         EXPECT_EQ(e.ExtractBehindFoolder, " Docs");
         EXPECT_EQ(e.SubDirLowLevel, 0);
         EXPECT_EQ(e.Password, "Secret");
       }},
      {"pab;m;",
       [](const TZLBArchive& e, const CommandProcessor&) {
         EXPECT_EQ(e.Password, "ab");
         EXPECT_EQ(e.CompressionLevel, fcMaximum);
       }},
      {"t;",
       [](const TZLBArchive& e, const CommandProcessor&) {
         EXPECT_TRUE(e.CreateErrorLog);
         EXPECT_EQ(e.ErrorLogFileName, kDefaultLog);
       }},
      {"tmy.log;@1000;#$10;",
       [](const TZLBArchive& e, const CommandProcessor& p) {
         EXPECT_EQ(e.ErrorLogFileName, "my.log");
         EXPECT_EQ(p.SplitSize, 1000);
         EXPECT_EQ(e.SubDirLowLevel, 16);
       }},
      {"z;?;;", [](const TZLBArchive& e,
                   const CommandProcessor&) { EXPECT_EQ(e.CompressionLevel, fcDefault); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    // Settings of an earlier run never carry over.
    processor.Switches = "m;h;w*.x;#3;pold;t;+;i;";
    processor.ParseSwitches(engine);
    processor.Switches = c.switches;
    processor.ParseSwitches(engine);
    c.check(engine, processor);
    // ParseSwitches consumes the text, leaving Switches empty after each call.
    EXPECT_TRUE(processor.Switches.empty());
  }

  // A '#' value that is no number ends the parse with EConvertError naming that text.
  processor.Switches = "#x;";
  try {
    processor.ParseSwitches(engine);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
}

TEST(StrToInt, AcceptsDecimalAndHexadecimalWithinRange) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // The '$' prefix and "0x" read hexadecimal ("$1F" is 31). A leading blank is accepted but a
  // trailing one is not, and 2147483648 is past the 32-bit range. The lowest value is written as
  // -2147483647 - 1 because the literal 2147483648 does not fit an int.
  const Case cases[] = {
      {"0", 0},
      {"1000", 1000},
      {"-5", -5},
      {"+7", 7},
      {"$1F", 31},
      {"0x10", 16},
      {" 12", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},
      {"", {}},
      {"x", {}},
      {"12a", {}},
      {"1 ", {}},
      {"$", {}},
  };
  for (const auto& c : cases) {
    if (c.value) {
      EXPECT_EQ(StrToInt(c.text), *c.value) << c.text;
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
    }
  }
}

TEST_F(CommandTest, UsageTextIsShownAsTheFortySixLinesOfTheFixture) {
  // Clearing first leaves only the usage lines in the window. Each line passes through
  // ToDisplayText before it is compared with this system's fixture file.
  window.Clear();
  processor.WriteUsage();
  std::vector<std::string> shown;
  for (const std::string& line : window.lines()) shown.push_back(platform::ToDisplayText(line));
  EXPECT_EQ(shown,
            test::FixtureLines(platform::kWindowsSystem ? "usage-windows.txt" : "usage-posix.txt"));
}

}  // namespace
}  // namespace qvx
