/*
 * Tests how the archive engine opens, creates and looks up archives, and how it expands
 * directories, using files written natively in a scratch directory. Each test builds archive bytes
 * with the registry writer or the test helpers. It then drives an engine owned by the fixture,
 * whose error and opened events are recorded, and compares those events, the message window lines
 * and the parsed error log with the expected texts. Table-driven tests call ResetEngine before
 * each row, so no event, window line or log file carries over from one row to the next. The engine
 * is held in an optional, so a test can destroy it and then check that the archive file on disk is
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>

#include "engine/ZLIBArchiveW.h"
#include "platform/File.h"
#include "platform/FileNameCase.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using test::Bytes;

// Builds an entry that sets only a path and a name; every other field keeps its default.
TRegistryEntry Entry(const std::string& path, const std::string& name) {
  TRegistryEntry e;
  e.SetPath(path);
  e.SetName(name);
  return e;
}

// Serialises the entries into a complete archive image in memory, with the fcDefault case mode, so
// a test can write it to disk as a valid archive.
Bytes ArchiveBytes(const std::vector<TRegistryEntry>& entries) {
  TMemoryStream stream;
  WriteRegistry(stream, entries, fcDefault);
  return stream.data();
}

// An engine with every event recorded and its error log in the scratch directory.
class EngineTest : public test::ScratchDirTest {
 protected:
  // The base SetUp runs first because ResetEngine points the error log at a path inside the
  // scratch directory.
  void SetUp() override {
    ScratchDirTest::SetUp();
    ResetEngine();
  }

  // A fresh engine, no events, an empty window and no error log, for each case of a table.
  void ResetEngine() {
    // emplace destroys any previous engine before building the new one. The handlers capture this,
    // which is why TearDown resets the engine before the fixture goes away.
    engine.emplace(window);
    engine->OnErrorLogged = [this](const std::string& msg) { events.push_back(msg); };
    engine->OnArchiveOpened = [this](TZLBArchive&) { ++openedEvents; };
    engine->CreateErrorLog = true;
    engine->ErrorLogFileName = WinPath("errors.log");
    events.clear();
    openedEvents = 0;
    window.Clear();
    // Removing the log means LogMessages sees only the lines of this row; std::filesystem::remove
    // simply returns false when there is no file.
    std::filesystem::remove(NativePath("errors.log"));
  }
  void TearDown() override {
    // The engine goes before the scratch directory, so its archive and log handles are released
    // before the directory is removed.
    engine.reset();
    ScratchDirTest::TearDown();
  }

  // The messages of the error log. Each line must read "<date-time> <archive>:<message>", where
  // the archive is the name the engine had open when it logged.
  std::vector<std::string> LogMessages(const std::string& archive) const {
    std::vector<std::string> messages;
    // A missing log yields no messages rather than a read failure, so rows that expect no log
    // lines pass when nothing was logged.
    const auto names = ListNative();
    if (std::find(names.begin(), names.end(), "errors.log") == names.end()) return messages;
    const Bytes log = ReadNative("errors.log");
    const std::string text(log.begin(), log.end());
    // Group 1 is the optional time after the date, and group 2 is everything after that, which
    // must begin with the archive prefix.
    const std::regex shape(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})? (.*))");
    for (std::size_t at = 0; at < text.size();) {
      // Lines end in CRLF. A last line without one gets npos, and substr then takes the rest of
      // the text. A text ending in CRLF ends the loop without producing an empty line.
      const auto end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      std::smatch parts;
      const std::string prefix = archive + ":";
      if (std::regex_match(line, parts, shape) && parts[2].str().starts_with(prefix)) {
        messages.push_back(parts[2].str().substr(prefix.size()));
      } else {
        // A line of the wrong shape is kept with a marker rather than dropped, so the comparison
        // fails and shows the raw line.
        messages.push_back("malformed: " + line);
      }
      // Steps past the two-byte CRLF; npos moves to the end and stops the loop.
      at = end == std::string::npos ? text.size() : end + 2;
    }
    return messages;
  }

  // Collects every line the engine shows, in order; Clear empties it between rows.
  InMemoryMessagesWindow window;
  std::optional<TZLBArchive> engine;
  std::vector<std::string> events;
  int openedEvents = 0;
};

TEST_F(EngineTest, OpenFailuresReportTheirTextsAndLeaveTheirState) {
  // The three entries' records are joined into one registry image for the damaged archives below.
  const std::vector<TRegistryEntry> three = {Entry("\\d\\", "a"), Entry("\\d\\", "b"),
                                             Entry("\\d\\", "c")};
  Bytes records;
  for (const auto& e : three) {
    const auto record = e.bytes();
    records.insert(records.end(), record.begin(), record.end());
  }
  // A registry whose zlib stream ends after two of the three entries it claims.
  const Bytes twoOfThree(records.begin(), records.begin() + 2 * 544);
  // Two records of 544 bytes are deflated but three are claimed, so reading runs out after two;
  // the last row expects those two to stay readable under the kept name.
  const Bytes badCount = test::BuildArchive({}, test::ReferenceDeflate(twoOfThree, -1), 3, 0, 1);
  // A registry offset far outside the file, with a checksum that holds.
  const Bytes hostile =
      test::BuildArchive({}, test::ReferenceDeflate(records, -1), 3, 0x00FFFFFF, 1);

  // nameKept decides three things: whether the archive name survives the failure, which name
  // prefixes the log lines (empty once it is dropped), and whether the entries or a default
  // trailer are checked.
  struct Case {
    const char* what;
    std::optional<Bytes> file;  // nothing: no such file
    bool lockedElsewhere;
    std::vector<std::string> events;
    std::vector<std::string> windowLines;
    std::vector<std::string> logLines;
    bool nameKept;
    std::size_t entries;
  };
  const std::string n = WinPath("arc.qvx");
  // The missing-file and locked rows keep the name with no entries. The three content rows drop it
  // and reset the trailer. Only the short registry keeps the name with two entries and logs
  // without a window line.
  const Case cases[] = {
      {"missing file",
       std::nullopt,
       false,
       {"Archive file not found"},
       {"Error - Archive not found " + n},
       {"Archive not found " + n},
       true,
       0},
      {"locked by a writer",
       ArchiveBytes(three),
       true,
       // The cause follows the text that names what failed: POSIX opens and then fails to lock,
       // Windows refuses the open itself for the writer's sharing mode.
       {"Unable to open file (" + n + ")", platform::kWindowsSystem
                                               ? "open " + n + ": Sharing violation"
                                               : "lock " + n + ": " + test::SystemText(EAGAIN)},
       {"Error- Unable to open archive " + n},
       {"Unable to open archive " + n},
       true,
       0},
      {"not an archive",
       test::MakeBytes(500, 1),
       false,
       {"The archive file appears to be corrupted"},
       {"Invalid archive " + n},
       {"Invalid archive " + n},
       false,
       0},
      {"30-byte file",
       test::MakeBytes(30, 2),
       false,
       {"The archive file appears to be corrupted"},
       {"Invalid archive " + n},
       {"Invalid archive " + n},
       false,
       0},
      {"hostile registry offset",
       hostile,
       false,
       {"The archive file appears to be corrupted"},
       {"Invalid archive " + n},
       {"Invalid archive " + n},
       false,
       0},
      {"registry shorter than its count",
       badCount,
       false,
       {"Unable to read archive file list"},
       {},
       {"Registry read error"},
       true,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    // Clears the previous row's file, so the missing-file row really finds nothing.
    std::filesystem::remove(NativePath("arc.qvx"));
    if (c.file) WriteNative("arc.qvx", *c.file);
    // The writer holds its exclusive lock across OpenArchive and releases it when the optional is
    // destroyed at the end of the iteration.
    std::optional<platform::File> writer;
    if (c.lockedElsewhere)
      writer.emplace(platform::File::OpenReadWrite(n, platform::FileLock::Exclusive));

    EXPECT_FALSE(engine->OpenArchive(n));
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(window.lines(), c.windowLines);
    EXPECT_EQ(LogMessages(c.nameKept ? n : ""), c.logLines);
    EXPECT_EQ(engine->archiveFileName(), c.nameKept ? n : "");
    if (c.nameKept) {
      EXPECT_EQ(engine->FileCount(), static_cast<int>(c.entries));
      for (std::size_t i = 0; i < c.entries; ++i)
        EXPECT_EQ(engine->GetEntry(static_cast<int>(i)), three[i]);
    } else {
      // With the name dropped, the trailer is back to its default and FileCount throws as if no
      // archive had ever been opened.
      EXPECT_EQ(engine->trailer(), TArchiveTrailer{});
      EXPECT_THROW(engine->FileCount(), EArchiveError);
    }
  }
}

// An empty name fails silently: no event, no window line and no name kept.
TEST_F(EngineTest, OpenEmptyNameSaysNothing) {
  EXPECT_FALSE(engine->OpenArchive(""));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(window.lines().empty());
  EXPECT_EQ(engine->archiveFileName(), "");
}

TEST_F(EngineTest, OpenFailureInsideRegistryReadingClosesTheArchive) {
  WriteNative("arc.qvx", ArchiveBytes({Entry("", "a")}));
  // Replaces the counting handler, so the open reaches the registry, reads it, and then fails
  // inside the opened event.
  engine->OnArchiveOpened = [](TZLBArchive&) { throw std::runtime_error("handler failed"); };
  window.Clear();
  const std::string n = WinPath("arc.qvx");
  EXPECT_FALSE(engine->OpenArchive(n));
  EXPECT_EQ(events, std::vector<std::string>{"Unable to read archive file list"});
  EXPECT_EQ(window.lines(), std::vector<std::string>{"Registry read error, file " + n});
  // The log line carries an empty archive name because the archive is closed before the error is
  // logged.
  EXPECT_EQ(LogMessages(""), std::vector<std::string>{"Registry read error, file " + n});
  EXPECT_EQ(engine->archiveFileName(), "");
}

TEST_F(EngineTest, OpenReadsEntriesAndDestroyWritesNothing) {
  const std::vector<TRegistryEntry> entries = {Entry("\\a\\", "1.txt"), Entry("", "2.txt")};
  const Bytes file = ArchiveBytes(entries);
  WriteNative("arc.qvx", file);
  ASSERT_TRUE(engine->OpenArchive(WinPath("arc.qvx")));
  EXPECT_EQ(openedEvents, 1);
  EXPECT_EQ(engine->FileCount(), 2);
  EXPECT_EQ(engine->GetEntry(1), entries[1]);
  EXPECT_EQ(engine->trailer().EntryCount, 2);
  // A successful open leaves no operation in progress and fires the opened event exactly once.
  EXPECT_EQ(engine->operationKind(), TOperationKind::Idle);
  EXPECT_TRUE(events.empty());

  // This change exists only in memory. Destroying the engine and comparing the file bytes proves
  // that destruction writes nothing back.
  engine->SetEntry(0, Entry("\\changed\\", "x"));
  engine.reset();
  EXPECT_EQ(ReadNative("arc.qvx"), file);
}

TEST_F(EngineTest, AbandonedOperationsFireTheEventFirstThenRaise) {
  struct Case {
    const char* what;
    std::function<void(TZLBArchive&)> call;
    std::string event;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"FileCount without archive",
       [](TZLBArchive& e) { e.FileCount(); },
       "No archive is currently open",
       {"No archive open"}},
      {"IndexOfFile without archive",
       [](TZLBArchive& e) { e.IndexOfFile("a"); },
       "No archive is currently open",
       {}},
      {"GetEntry without archive",
       [](TZLBArchive& e) { e.GetEntry(0); },
       "Index out of bounds",
       {"Index bounds"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    try {
      // Every row must throw; reaching the next line counts as a failure.
      c.call(*engine);
      ADD_FAILURE() << "no exception";
    } catch (const EArchiveError& e) {
      EXPECT_EQ(std::string(e.what()), c.event);
      EXPECT_EQ(events, std::vector<std::string>{c.event}) << "the event fires before the raise";
    }
    // Only the log lines differ by call: IndexOfFile logs nothing, while the others log a short
    // form of their event text.
    EXPECT_EQ(LogMessages(""), c.log);
  }

  // With one entry open, index 1 is past the end and -1 is below the start; SetEntry checks its
  // index the same way.
  WriteNative("arc.qvx", ArchiveBytes({Entry("", "a")}));
  ASSERT_TRUE(engine->OpenArchive(WinPath("arc.qvx")));
  EXPECT_THROW(engine->GetEntry(1), EArchiveError);
  EXPECT_THROW(engine->GetEntry(-1), EArchiveError);
  EXPECT_THROW(engine->SetEntry(1, TRegistryEntry{}), EArchiveError);
}

// "data" has no extension, so the engine adds ".ZIV". The new archive has no entries, yet the
// opened event still fires.
TEST_F(EngineTest, CreateArchiveAddsTheDefaultExtensionAndPreparesANewArchive) {
  engine->CreateArchive(WinPath("data"));
  EXPECT_EQ(engine->archiveFileName(), WinPath("data.ZIV"));
  EXPECT_TRUE(engine->newArchive());
  EXPECT_EQ(engine->FileCount(), 0);
  EXPECT_EQ(openedEvents, 1);

  WriteNative("old.qvx", ArchiveBytes({Entry("", "a")}));
  // An existing archive is opened rather than replaced, so newArchive is false and its one entry
  // is read.
  EXPECT_TRUE(engine->CreateArchive(WinPath("old.qvx")));
  EXPECT_FALSE(engine->newArchive());
  EXPECT_EQ(engine->FileCount(), 1);

  WriteNative("junk.qvx", test::MakeBytes(100, 3));
  // Content that is not an archive makes CreateArchive fail instead of starting a new archive, and
  // newArchive stays false.
  EXPECT_FALSE(engine->CreateArchive(WinPath("junk.qvx"))) << "a file that is not an archive";
  EXPECT_FALSE(engine->newArchive());
}

TEST_F(EngineTest, IndexOfFilePrefersTheExactKeyThenTheFirstInAnyCase) {
  const std::vector<TRegistryEntry> entries = {
      Entry("\\dir\\", "a.txt"),            // 0
      Entry("", "b.txt"),                   // 1
      Entry("C:\\DIR\\", "c.txt"),          // 2
      Entry("\\some\\", "qvx32pwdSecret"),  // 3: password marker
      Entry("\\dir\\", "\xC4.txt"),         // 4: a letter outside A-Z
      Entry("\\DIR\\", "A.TXT"),            // 5: same key as 0 in other letter case
      Entry("", "QVX32PWDsecret"),          // 6: an ordinary file, not a marker
  };
  WriteNative("arc.qvx", ArchiveBytes(entries));
  ASSERT_TRUE(engine->OpenArchive(WinPath("arc.qvx")));

  struct Case {
    bool savePaths;
    std::string path;
    int index;        // IndexOfFile: a name the user typed
    int sourceIndex;  // IndexOfSourceFile: a file on this case-sensitive system
  };
  const Case cases[] = {
      {true, "C:\\DIR\\A.TXT", 5, 5},
      {true, "\\dir\\a.txt", 0, 0},
      {true, "\\Dir\\a.TXT", 0, -1},
      {false, "C:\\DIR\\A.TXT", -1, -1},
      {false, "c:\\dir\\C.TXT", 2, -1},
      {true, "c:\\dir\\C.TXT", -1, -1},
      {true, "b.txt", 1, 1},
      {false, "b.txt", 1, 1},
      {true, "D:b.txt", 1, 1},
      // A text holding the marker finds a marker entry by Name alone, the password in any case.
      {true, "x:\\any\\where\\qvx32pwdSECRET", 3, 3},
      {true, "qvx32pwdSecret", 3, 3},
      {true, "qvx32pwdOther", -1, -1},
      // The marker in other letters is no marker: only the ordinary entry of that key is found.
      {true, "QVX32PWDsecret", 6, 6},
      {true, "x:\\any\\where\\QVX32PWDsecret", -1, -1},
      {true, "\\dir\\\xE4.txt", -1, -1},
      {true, "\\DIR\\\xC4.TXT", 4, -1},
      {true, "\\dir\\a.tx", -1, -1},
  };
  for (const auto& c : cases) {
    engine->SavePaths = c.savePaths;
    EXPECT_EQ(engine->IndexOfFile(c.path), c.index) << c.path << " SavePaths " << c.savePaths;
    // Where file names ignore letter case, a file finds its entry as a typed name does.
    EXPECT_EQ(engine->IndexOfSourceFile(c.path),
              platform::kFileNamesIgnoreCase ? c.index : c.sourceIndex)
        << c.path << " SavePaths " << c.savePaths;
  }

  // Changing an entry's key moves the first match to the next entry with the old key.
  engine->SavePaths = true;
  engine->SetEntry(0, Entry("\\new\\", "z.txt"));
  // Entry 0 no longer has the old key, so the lookup falls back to entry 5, which matches it only
  // in other letter case.
  EXPECT_EQ(engine->IndexOfFile("\\dir\\a.txt"), 5);
  EXPECT_EQ(engine->IndexOfFile("\\NEW\\Z.TXT"), 0);
}

TEST_F(EngineTest, TemporaryArchiveNamesLieBesideTheArchive) {
  WriteNative("arc.qvx", ArchiveBytes({}));
  ASSERT_TRUE(engine->OpenArchive(WinPath("arc.qvx")));
  // Two calls in a row must give different names.
  const std::string first = engine->GetTempArchiveName();
  const std::string second = engine->GetTempArchiveName();
  EXPECT_NE(first, second);
  for (const auto& name : {first, second}) {
    EXPECT_EQ(name.rfind(WinPath("QVX"), 0), 0u) << name;
    // Strips the scratch directory's Windows prefix to read the file natively. The read succeeds
    // only if the call left an empty file of that name.
    EXPECT_TRUE(ReadNative(name.substr(WinPath().size())).empty());
  }
}

TEST_F(EngineTest, AddDirectoryFilesExpandsByRecursePathsAndSavePaths) {
  WriteNative("top/f1", "1");
  WriteNative("top/sub/f2", "2");
  WriteNative("top/sub/deeper/f3", "3");
  const std::string top = WinPath("top");

  struct Case {
    bool recurse;
    bool savePaths;
    std::vector<std::string> expected;  // sorted
  };
  const Case cases[] = {
      {false, false, {top + "\\f1"}},
      {false, true, {top + "\\f1", top + "\\sub"}},
      {true, false, {top + "\\f1", top + "\\sub\\deeper\\f3", top + "\\sub\\f2"}},
      {true,
       true,
       {top + "\\f1", top + "\\sub", top + "\\sub\\deeper", top + "\\sub\\deeper\\f3",
        top + "\\sub\\f2"}},
  };
  for (const auto& c : cases) {
    engine->RecursePaths = c.recurse;
    engine->SavePaths = c.savePaths;
    // The sentinel shows that found paths are appended to the list rather than replacing it.
    std::vector<std::string> list = {"before"};
    engine->AddDirectoryFiles(top + "\\", list);
    ASSERT_EQ(list.front(), "before");
    std::vector<std::string> got(list.begin() + 1, list.end());
    if (c.recurse && c.savePaths) {
      // A subdirectory's own path comes after everything found inside it.
      const auto sub = std::find(got.begin(), got.end(), top + "\\sub");
      const auto f2 = std::find(got.begin(), got.end(), top + "\\sub\\f2");
      EXPECT_LT(f2 - got.begin(), sub - got.begin());
    }
    // Sorting makes the comparison independent of the order in which the directory is listed.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << "recurse " << c.recurse << " savePaths " << c.savePaths;
  }
}

}  // namespace
}  // namespace qvx
