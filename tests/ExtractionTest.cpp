/*
 * Drives TZLBArchive extraction end to end on archives the fixture builds with the format
 * functions rather than the engine. WriteArchive appends each StoredFile as a block, may damage
 * it, adds the password marker entry last and seals everything with the registry. Each case then
 * resets the engine, sets its properties and calls ExtractFiles or a related method. It checks the
 * scratch tree, the window's lines, the error events and the error log. TearDown also checks that
 * no name starting with QVX is left anywhere below the scratch directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compress/Stream.h"
#include "engine/DataBlock.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/DateTime.h"
#include "platform/FileNameCase.h"
#include "platform/IoError.h"
#include "platform/SystemKind.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Damage done to an entry's data block after it was written and before the registry and the
// trailer seal the archive, so the archive itself still opens.
enum class Damage { None, CutBlockInHalf, FlipFirstByte };

// Stored fills only path, name and content; cases set the date, level or damage afterwards.
struct StoredFile {
  std::string path;
  std::string name;
  Bytes content;
  double fileDate = 0;
  TFileCompressionLevel level = fcDefault;
  Damage damage = Damage::None;
};

StoredFile Stored(std::string path, std::string name, Bytes content) {
  StoredFile file;
  file.path = std::move(path);
  file.name = std::move(name);
  file.content = std::move(content);
  return file;
}

// Any byte below 0x20 counts, NUL and escape included; used to check that a refused name is shown
// without its control characters.
bool HoldsControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

class ExtractionTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    ResetEngine();
  }

  void TearDown() override {
    // Whatever a case did, no temporary file may be left behind.
    for (const auto& [path, what] : Tree()) {
      // Only the last path component is tested, so a directory named QVX... fails too; this is why
      // the marker test removes its output.
      EXPECT_FALSE(fs::path(path).filename().string().starts_with("QVX")) << path;
    }
    engine.reset();
    ScratchDirTest::TearDown();
  }

  // A fresh engine with its events recorded, an empty window and a fresh error log.
  void ResetEngine() {
    // emplace destroys the previous engine and builds a new one on the same window, so no handler
    // or property carries over from the last case.
    engine.emplace(window);
    events.clear();
    engine->OnErrorLogged = [this](const std::string& text) { events.push_back(text); };
    engine->CreateErrorLog = true;
    // The log is named in Windows form but removed in native form, so Logged sees only the current
    // case's lines.
    engine->ErrorLogFileName = WinPath("errors.log");
    fs::remove(NativePath("errors.log"));
    window.Clear();
    window.Hide();
  }

  // Writes an archive holding `files` and, last, the marker entry of `password` (stored in a
  // directory, as a marker written beside an archive is), laid out by the format functions alone.
  std::string WriteArchive(const std::string& relative, std::vector<StoredFile> files,
                           const std::string& password = "") {
    files.push_back(Stored("\\store\\", std::string(kPasswordMarker) + password, {0x20}));
    TMemoryStream archive;
    std::vector<TRegistryEntry> entries;
    for (const StoredFile& file : files) {
      TRegistryEntry entry = test::AppendTestBlock(archive, file.path, file.name, file.content,
                                                   file.level, file.fileDate);
      // Taken before any damage, while it still points at the block's first byte.
      const auto offset = static_cast<std::size_t>(entry.Offset());
      if (file.damage == Damage::CutBlockInHalf) {
        // The block is halved and the stream cut right after it, so the registry written later
        // records the shorter size and the archive still opens. For example, a packed size of 1000
        // becomes 500 and the stream ends at Offset()+500.
        entry.SetPackedSize(entry.PackedSize() / 2);
        archive.SetSize(entry.Offset() + entry.PackedSize());
      } else if (file.damage == Damage::FlipFirstByte) {
        // Inverts the block's first byte in place: content for a stored entry, compressed data for
        // a deflated one.
        archive.data()[offset] ^= 0xFF;
      }
      entries.push_back(entry);
    }
    // The registry goes after the last block, so the position is moved to the end first.
    archive.Seek(0, SeekOrigin::End);
    WriteRegistry(archive, entries, fcDefault);
    WriteNative(relative, archive.data());
    return WinPath(relative);
  }

  // Everything below the scratch directory but the error log: files with their contents,
  // directories as "<dir>", symbolic links as "-> target".
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(NativePath())) {
      const std::string relative = fs::relative(item.path(), NativePath()).generic_string();
      if (relative == "errors.log") continue;
      // Tested before is_directory, which follows links, so a link to a directory shows as a link.
      if (item.is_symlink()) {
        tree[relative] = "-> " + fs::read_symlink(item.path()).string();
      } else if (item.is_directory()) {
        tree[relative] = "<dir>";
      } else {
        const Bytes content = ReadNative(relative);
        tree[relative] = std::string(content.begin(), content.end());
      }
    }
    return tree;
  }

  // The files below a directory of the scratch area, relative to the scratch directory.
  std::set<std::string> FilesBelow(const std::string& relative) const {
    std::set<std::string> files;
    // recursive_directory_iterator throws on a missing directory, so an empty set is returned
    // first.
    if (!fs::exists(NativePath(relative))) return files;
    for (const auto& item : fs::recursive_directory_iterator(NativePath(relative))) {
      if (!item.is_directory())
        files.insert(fs::relative(item.path(), NativePath()).generic_string());
    }
    return files;
  }

  std::string ReadText(const std::string& relative) const {
    const Bytes content = ReadNative(relative);
    return std::string(content.begin(), content.end());
  }

  // True when the error log holds a line ending in ":" and the message.
  bool Logged(const std::string& message) const {
    if (!fs::exists(NativePath("errors.log"))) return false;
    const std::string log = ReadText("errors.log");
    // Lines are split on CRLF. The last line without one ends at the log's size, and at = end + 2
    // then passes the size and ends the loop.
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = std::min(log.find("\r\n", at), log.size());
      if (std::string_view(log).substr(at, end - at).ends_with(":" + message)) return true;
      at = end + 2;
    }
    return false;
  }

  // A single extracted entry shows exactly one window line, naming the output in Windows form.
  std::vector<std::string> ExtractingLines(const std::string& windowsFile) const {
    return {"Extracting " + windowsFile};
  }

  InMemoryMessagesWindow window;
  std::optional<TZLBArchive> engine;
  std::vector<std::string> events;
};

TEST_F(ExtractionTest, PlacesEachEntryByThePathProperties) {
  struct Case {
    const char* what;
    bool withPath;
    std::string folder;
    std::string storedPath;
    std::string destination;  // below the scratch directory
    std::string expected;     // the file written, below the scratch directory; empty: none
    std::string folderAfter;
  };
  const Case cases[] = {
      {"without paths", false, "", "\\Data\\X\\", "out", "out/a.txt", ""},
      {"with paths, case kept", true, "", "\\Data\\X\\", "out", "out/Data/X/a.txt", ""},
      {"relative stored path", true, "", "sub\\", "out", "out/sub/a.txt", ""},
      {"doubled backslash collapsed", true, "", "\\data\\", "out\\", "out/data/a.txt", ""},
      {"no stored path", true, "", "", "out", "out/a.txt", ""},
      {"behind a folder, rest lowered", true, "  Docs ", "\\Data\\DOCS\\Sub\\", "out",
       "out/sub/a.txt", "\\docs\\"},
      {"behind a folder at the end", true, "sub", "\\Data\\DOCS\\Sub", "out", "out/a.txt",
       "\\sub\\"},
      {"folder not in the stored path", true, "Docs", "\\Data\\Other\\", "out", "", "\\docs\\"},
      {"folder ignored without paths", false, "Docs", "\\Data\\Other\\", "out", "out/a.txt",
       "Docs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    fs::remove_all(NativePath("out"));
    const std::string name = WriteArchive("arc.qvx", {Stored(c.storedPath, "a.txt", Text("A"))});
    engine->ExtractWithPath = c.withPath;
    engine->ExtractBehindFoolder = c.folder;

    // An empty mask selects every entry.
    engine->ExtractFiles(name, WinPath(c.destination), "");

    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine->ExtractBehindFoolder, c.folderAfter);
    if (c.expected.empty()) {
      EXPECT_TRUE(FilesBelow("out").empty());
      EXPECT_TRUE(window.lines().empty());
    } else {
      EXPECT_EQ(FilesBelow("out"), std::set<std::string>{c.expected});
      EXPECT_EQ(ReadText(c.expected), "A");
      EXPECT_EQ(window.lines(), ExtractingLines(WinPath(c.expected)));
    }
  }
}

TEST_F(ExtractionTest, DepthLimitCountsTheBackslashesOfTheDestination) {
  const std::string destination = WinPath("out");
  const auto own =
      static_cast<std::int32_t>(std::count(destination.begin(), destination.end(), '\\'));
  struct Case {
    bool withPath;
    std::int32_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {true, -1, "out/a/a.txt"}, {true, own + 2, "out/a/a.txt"}, {true, own + 1, ""},
      {false, own, "out/a.txt"}, {false, own - 1, ""},
  };
  const std::string name = WriteArchive("arc.qvx", {Stored("\\a\\", "a.txt", Text("A"))});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "with path " << c.withPath << ", limit " << c.limit);
    ResetEngine();
    fs::remove_all(NativePath("out"));
    engine->ExtractWithPath = c.withPath;
    engine->SubDirLowLevel = c.limit;

    engine->ExtractFiles(name, destination, "");

    const std::set<std::string> expected =
        c.expected.empty() ? std::set<std::string>{} : std::set<std::string>{c.expected};
    EXPECT_EQ(FilesBelow("out"), expected);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(ExtractionTest, RelativeAndBlankDestinationsLieInTheCurrentDirectory) {
  struct Case {
    const char* what;
    std::string destination;
    bool withPath;
    std::string expected;  // below the current directory "cwd"
  };
  const Case cases[] = {
      {"relative destination", "rel", false, "cwd/rel/a.txt"},
      {"relative destination with paths", "rel", true, "cwd/rel/d/a.txt"},
      {"blank destination", "  ", false, "cwd/a.txt"},
      // A rooted stored directory stays below the current directory rather than the root.
      {"blank destination with a rooted stored path", "", true, "cwd/d/a.txt"},
      {"dot destination", ".", true, "cwd/d/a.txt"},
  };
  const std::string name = WriteArchive("arc.qvx", {Stored("\\d\\", "a.txt", Text("A"))});
  MakeDirNative("cwd");
  // Restores the old current directory when the test ends, however it ends.
  const test::CurrentDirectoryScope inScratch(NativePath("cwd"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    // Clears what the previous case wrote but keeps cwd itself.
    for (const auto& item : fs::directory_iterator(NativePath("cwd"))) fs::remove_all(item);
    engine->ExtractWithPath = c.withPath;

    engine->ExtractFiles(name, c.destination, "");

    EXPECT_EQ(FilesBelow("cwd"), std::set<std::string>{c.expected});
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(ExtractionTest, RefreshReplacesOnlyFilesThatAreNotNewer) {
  constexpr std::int64_t kStoredTime = 1700000000;  // an even second
  struct Case {
    const char* what;
    bool refresh;
    std::int64_t fileTime;
    bool replaced;
  };
  // Times are compared in two-second steps: kStoredTime+1 shares the even kStoredTime's step and
  // is replaced, while kStoredTime+2 is newer and kept. A kept file shows no window line.
  const Case cases[] = {
      {"older", true, kStoredTime - 60, true},
      {"same time", true, kStoredTime, true},
      {"same two-second step", true, kStoredTime + 1, true},
      {"newer", true, kStoredTime + 2, false},
      {"newer without the refresh rule", false, kStoredTime + 60, true},
  };
  StoredFile file = Stored("", "a.txt", Text("stored"));
  file.fileDate = platform::FileTimeToDateTime(kStoredTime);
  const std::string name = WriteArchive("arc.qvx", {file});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    WriteNative("out/a.txt", "on disk");
    test::SetModificationTime(NativePath("out/a.txt"), c.fileTime);
    engine->RefreshSameOrOlder = c.refresh;

    engine->ExtractFiles(name, WinPath("out"), "");

    EXPECT_EQ(ReadText("out/a.txt"), c.replaced ? "stored" : "on disk");
    EXPECT_EQ(window.lines(),
              c.replaced ? ExtractingLines(WinPath("out\\a.txt")) : std::vector<std::string>{});
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(ExtractionTest, AnExistingFileIsReplacedAsTheHandlerDecides) {
  struct Case {
    const char* what;
    bool existing;
    std::optional<bool> handlerAnswer;  // nothing: no handler
    bool written;
  };
  // OnReplaceFile is asked only when the output exists, with replace starting false; without a
  // handler the file is overwritten. OnFileExtracted fires only for a file actually written.
  const Case cases[] = {
      {"no handler", true, std::nullopt, true},
      {"handler agrees", true, true, true},
      {"handler refuses", true, false, false},
      {"no file to replace", false, false, true},
  };
  const std::string name = WriteArchive("arc.qvx", {Stored("", "a.txt", Text("stored"))});
  const std::string output = WinPath("out\\a.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    fs::remove_all(NativePath("out"));
    if (c.existing) WriteNative("out/a.txt", "on disk");
    std::vector<std::string> asked;
    std::vector<std::string> extracted;
    if (c.handlerAnswer) {
      engine->OnReplaceFile = [&](const std::string& file, bool& replace) {
        asked.push_back(file);
        EXPECT_FALSE(replace);
        replace = *c.handlerAnswer;
      };
    }
    engine->OnFileExtracted = [&](const std::string& file) { extracted.push_back(file); };

    engine->ExtractFiles(name, WinPath("out"), "");

    EXPECT_EQ(ReadText("out/a.txt"), c.written ? "stored" : "on disk");
    EXPECT_EQ(asked, c.existing && c.handlerAnswer ? std::vector<std::string>{output}
                                                   : std::vector<std::string>{});
    EXPECT_EQ(extracted, c.written ? std::vector<std::string>{output} : std::vector<std::string>{});
    // The line for the entry appears even when the file was kept.
    EXPECT_EQ(window.lines(), ExtractingLines(output));
  }
}

TEST_F(ExtractionTest, SelectsEntriesByMaskAndExclusionAndNeverTheMarker) {
  struct Case {
    std::string mask;
    std::string without;
    std::set<std::string> expected;
  };
  // Blank masks select everything. Masks are trimmed and ignore letter case, so \D\* selects \d\.
  // WithoutFiles removes its matches. Even a mask aimed at the marker's name extracts nothing.
  const Case cases[] = {
      {"", "", {"out/d/a.txt", "out/d/b.log", "out/e/c.txt"}},
      {"   ", "", {"out/d/a.txt", "out/d/b.log", "out/e/c.txt"}},
      {"*.txt", "", {"out/d/a.txt", "out/e/c.txt"}},
      {" \\D\\* ", "", {"out/d/a.txt", "out/d/b.log"}},
      {"", "\\e\\*", {"out/d/a.txt", "out/d/b.log"}},
      {"*", "*.LOG", {"out/d/a.txt", "out/e/c.txt"}},
      {"*qvx32pwd*", "", {}},
  };
  const std::string name =
      WriteArchive("arc.qvx",
                   {Stored("\\d\\", "a.txt", Text("a")), Stored("\\d\\", "b.log", Text("b")),
                    Stored("\\e\\", "c.txt", Text("c"))},
                   "pw");
  for (const Case& c : cases) {
    SCOPED_TRACE("mask '" + c.mask + "' without '" + c.without + "'");
    ResetEngine();
    fs::remove_all(NativePath("out"));
    engine->Password = "pw";
    engine->ExtractWithPath = true;
    engine->WithoutFiles = c.without;

    engine->ExtractFiles(name, WinPath("out"), c.mask);

    EXPECT_EQ(FilesBelow("out"), c.expected);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(ExtractionTest, PasswordGateRefusesAnArchiveWithoutTheMarkerOfThePassword) {
  struct Case {
    std::string password;
    bool accepted;
  };
  // The password is trimmed and compared without letter case. A refused archive writes nothing,
  // shows and raises its message, and logs it in a wording without the colon.
  const Case cases[] = {{"secret", true}, {" SECRET ", true}, {"", false}, {"other", false}};
  const std::string name = WriteArchive("arc.qvx", {Stored("", "a.txt", Text("a"))}, "secret");
  for (const Case& c : cases) {
    SCOPED_TRACE("password '" + c.password + "'");
    ResetEngine();
    fs::remove_all(NativePath("out"));
    engine->Password = c.password;

    engine->ExtractFiles(name, WinPath("out"), "");

    if (c.accepted) {
      EXPECT_EQ(FilesBelow("out"), std::set<std::string>{"out/a.txt"});
      EXPECT_TRUE(events.empty());
      EXPECT_FALSE(window.visible());
    } else {
      const std::string line = "Invalid archive password: " + name;
      EXPECT_FALSE(fs::exists(NativePath("out")));
      EXPECT_EQ(window.lines(), std::vector<std::string>{line});
      EXPECT_TRUE(window.visible());
      EXPECT_EQ(events, std::vector<std::string>{line});
      EXPECT_TRUE(Logged("Invalid archive password " + name));
    }
  }
}

TEST_F(ExtractionTest, TheMarkerInOtherLettersIsAnOrdinaryFileAndOpensNoGate) {
  // The archive's only marker is that of the empty password; QVX32PWDsecret is a user's file.
  const std::string name =
      WriteArchive("arc.qvx", {Stored("", "QVX32PWDsecret", Text("data"))}, "");
  engine->Password = "secret";
  engine->ExtractFiles(name, WinPath("refused"), "");
  EXPECT_FALSE(fs::exists(NativePath("refused")));
  EXPECT_EQ(events, std::vector<std::string>{"Invalid archive password: " + name});

  ResetEngine();
  engine->ExtractFiles(name, WinPath("out"), "");
  EXPECT_EQ(FilesBelow("out"), std::set<std::string>{"out/QVX32PWDsecret"});
  EXPECT_TRUE(events.empty());
  fs::remove_all(NativePath("out"));  // its name would pass for a temporary file left behind
}

TEST_F(ExtractionTest, EntriesUnderOneKeyAreEachWrittenFromTheirOwnBlock) {
  // Three entries whose keys match when letter case is ignored; each is written from its own block
  // in archive order, so the last same.txt wins.
  const std::string name = WriteArchive("arc.qvx", {Stored("\\d\\", "same.txt", Text("first")),
                                                    Stored("\\D\\", "SAME.txt", Text("other case")),
                                                    Stored("\\d\\", "same.txt", Text("second"))});
  std::vector<std::string> written;
  engine->OnFileExtracted = [&written](const std::string& file) { written.push_back(file); };
  for (const bool withPath : {true, false}) {
    SCOPED_TRACE(withPath ? "x" : "e");
    written.clear();
    fs::remove_all(NativePath("out"));
    engine->ExtractWithPath = withPath;
    engine->ExtractFiles(name, WinPath("out"), "");
    EXPECT_EQ(written.size(), 3u);
    const std::string dir = withPath ? "out/d/" : "out/";
    EXPECT_EQ(ReadNative(dir + "same.txt"), Text("second"));
    // Where letter case tells names apart the entry in other letters is a file of its own;
    // elsewhere it is the same file, written before the last entry.
    if (withPath && !platform::kFileNamesIgnoreCase) {
      EXPECT_EQ(ReadNative("out/D/SAME.txt"), Text("other case"));
    }
  }
  EXPECT_TRUE(events.empty());

  // A key asked for by name finds its own letters first, then the first entry in any case.
  ResetEngine();
  ASSERT_TRUE(engine->OpenArchive(name));
  engine->ExtractWithPath = false;
  // \D\SAME.txt is an exact key and gives the second entry. \d\SAME.TXT matches no key exactly, so
  // the first entry in any case is used, written under its stored name same.txt.
  engine->ExtractFile(WinPath("one"), "\\D\\SAME.txt");
  EXPECT_EQ(ReadNative("one/SAME.txt"), Text("other case"));
  engine->ExtractFile(WinPath("two"), "\\d\\SAME.TXT");
  EXPECT_EQ(ReadNative("two/same.txt"), Text("first"));
}

TEST_F(ExtractionTest, RefusesEntriesThatCouldLeaveTheDestination) {
  struct Case {
    const char* what;
    bool withPath;
    std::string path;
    std::string name;
    bool refused;
  };
  // Strings built with an explicit length keep the NUL that a C string would stop at.
  std::vector<Case> cases = {
      {"parent components in the path", true, "\\..\\..\\sentinel\\", "victim.txt", true},
      {"path climbing from the start", true, "..\\", "escaped.txt", true},
      {"slash in the path", true, "\\a/../../", "escaped.txt", true},
      {"drive prefix in the path", true, "C:\\sentinel\\", "victim.txt", true},
      {"NUL in the path", true, std::string("\\x\0\\", 4), "escaped.txt", true},
      {"control character in the path", true, "\\x\x1b\\", "escaped.txt", true},
      {"slash in the name", false, "", "../escaped.txt", true},
      {"backslash in the name", false, "", "..\\..\\sentinel\\victim.txt", true},
      {"backslash in the name with paths", true, "\\", "..\\..\\sentinel\\victim.txt", true},
      {"name ..", false, "", "..", true},
      {"name .", true, "\\d\\", ".", true},
      {"empty name", false, "", "", true},
      {"NUL in the name", false, "", std::string("ok.txt\0.evil", 12), true},
      {"escape character in the name", false, "", "\x1b[2Jx", true},
      {"hostile path ignored without paths", false, "\\..\\..\\", "plain.txt", false},
  };
  if constexpr (platform::kWindowsSystem) {
    // Names that Windows takes for a data stream, a drive, a device or a pattern.
    cases.insert(cases.end(), {
                                  {"stream after a colon in the name", false, "", "a.txt:x", true},
                                  {"drive in the name", false, "", "c:escaped.txt", true},
                                  {"device name", false, "", "CON.txt", true},
                                  {"numbered device name", true, "\\d\\", "lpt1", true},
                                  {"device name in the path", true, "\\nul\\", "a.txt", true},
                                  {"colon in the path", true, "\\d:x\\", "a.txt", true},
                                  {"wildcard in the name", false, "", "a*.txt", true},
                              });
  }
  WriteNative("sentinel/victim.txt", "precious");
  MakeDirNative("work/out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    fs::remove_all(NativePath("work/out"));
    MakeDirNative("work/out");
    // The hostile entry comes first; the harmless one after it is still extracted.
    const std::string name = WriteArchive(
        "arc.qvx", {Stored(c.path, c.name, Text("evil")), Stored("", "ok.txt", Text("ok"))});
    engine->ExtractWithPath = c.withPath;
    // Snapshot taken after arc.qvx is written, so the archive belongs to the expected tree.
    std::map<std::string, std::string> expected = Tree();
    expected["work/out/ok.txt"] = "ok";
    if (!c.refused) expected["work/out/plain.txt"] = "evil";

    engine->ExtractFiles(name, WinPath("work\\out"), "");

    EXPECT_EQ(Tree(), expected);
    if (c.refused) {
      ASSERT_EQ(events.size(), 1U);
      EXPECT_TRUE(events[0].starts_with("Unsafe name refused: ")) << events[0];
      EXPECT_FALSE(HoldsControlCharacter(events[0]));
      EXPECT_EQ(window.lines().front(), events[0]);
      EXPECT_TRUE(Logged(events[0]));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

TEST_F(ExtractionTest, DamagedEntryLeavesNoFileAndTheExistingOneUntouched) {
  const Bytes compressible = test::MakeBytes(600000, 7, true);
  const Bytes plain = test::MakeBytes(3000, 8);
  Bytes flipped = plain;
  flipped[0] ^= 0xFF;
  struct Case {
    const char* what;
    TFileCompressionLevel level;
    Bytes content;
    Damage damage;
    bool checkCrc;
    std::optional<std::string> error;
    Bytes written;  // what the file holds when no error is expected
  };
  // A truncated deflated block fails as corrupt even with CheckCRC off. A flipped stored block is
  // caught only by the CRC check and is otherwise written as it is. Each failure throws, raises
  // the same text as an event and leaves the old file with nothing beside it.
  const Case cases[] = {
      {"truncated deflated entry",
       fcDefault,
       compressible,
       Damage::CutBlockInHalf,
       false,
       "File (0) is corrupt",
       {}},
      {"damaged stored entry, CRC checked",
       fcNone,
       plain,
       Damage::FlipFirstByte,
       true,
       "File (0) failed CRC check",
       {}},
      {"damaged stored entry, CRC not checked", fcNone, plain, Damage::FlipFirstByte, false,
       std::nullopt, flipped},
      {"intact deflated entry, CRC checked", fcDefault, compressible, Damage::None, true,
       std::nullopt, compressible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    StoredFile file = Stored("", "a.txt", c.content);
    file.level = c.level;
    file.damage = c.damage;
    const std::string name = WriteArchive("arc.qvx", {file});
    WriteNative("out/a.txt", "good");
    engine->CheckCRC = c.checkCrc;
    ASSERT_TRUE(engine->OpenArchive(name));
    // Stored() is 1 only for fcNone, confirming the level reached the archive.
    ASSERT_EQ(engine->GetEntry(0).Stored(), c.level == fcNone ? 1 : 0);

    if (c.error) {
      try {
        engine->ExtractFiles(name, WinPath("out"), "");
        ADD_FAILURE() << "no error raised";
      } catch (const EArchiveError& error) {
        EXPECT_EQ(error.what(), *c.error);
      }
      EXPECT_EQ(events, std::vector<std::string>{*c.error});
      EXPECT_EQ(ReadText("out/a.txt"), "good");
      EXPECT_EQ(ListNative("out"), std::vector<std::string>{"a.txt"});
    } else {
      engine->ExtractFiles(name, WinPath("out"), "");
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(ReadNative("out/a.txt"), c.written);
    }
  }
}

TEST_F(ExtractionTest, FilesLinesAndErrorsAreTheSameWhateverTheNumberOfThreads) {
  // Entries of every kind the workers meet: deflated and stored, empty, one refused, one whose
  // block fails its CRC check (CheckCRC on) and, behind it, an entry never reached, whose directory
  // must not be made either.
  std::vector<StoredFile> files;
  // Sizes run i*4001 bytes, so entry 0 is empty. Indices 0, 7, 14, 21 and 28 are stored
  // uncompressed. With ".." at index 30, the flipped entry is index 31, the number the CRC message
  // names.
  for (std::uint32_t i = 0; i < 30; ++i) {
    StoredFile file = Stored("\\d" + std::to_string(i % 3) + "\\", "f" + std::to_string(i),
                             test::MakeBytes(i * 4001, i, i % 2 == 0));
    if (i % 7 == 0) file.level = fcNone;
    files.push_back(file);
  }
  files.push_back(Stored("", "..", Text("refused")));
  StoredFile flipped = Stored("", "flipped", test::MakeBytes(5000, 40));
  flipped.level = fcNone;
  flipped.damage = Damage::FlipFirstByte;
  files.push_back(flipped);
  files.push_back(Stored("\\later\\", "never", Text("not reached")));
  const std::string name = WriteArchive("arc.qvx", files);

  struct Result {
    std::map<std::string, std::string> tree;
    std::vector<std::string> lines;
    std::vector<std::string> events;
  };
  const auto extractWith = [&](unsigned threads) {
    ResetEngine();
    fs::remove_all(NativePath("out"));
    engine->PreparingThreads = threads;
    engine->CheckCRC = true;
    engine->ExtractWithPath = true;
    // The CRC failure of entry 31 throws and stops before "never", so out/later is not made.
    EXPECT_THROW(engine->ExtractFiles(name, WinPath("out"), ""), EArchiveError);
    return Result{Tree(), window.lines(), events};
  };
  const Result one = extractWith(1);
  // 30 files: the refused ".." is never written, and the failed entry leaves no file.
  EXPECT_EQ(FilesBelow("out").size(), 30u);
  EXPECT_FALSE(fs::exists(NativePath("out/later")));
  EXPECT_EQ(one.events.back(), "File (31) failed CRC check");
  for (const unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(threads);
    const Result many = extractWith(threads);
    EXPECT_TRUE(many.tree == one.tree);
    EXPECT_EQ(many.lines, one.lines);
    EXPECT_EQ(many.events, one.events);
  }
}

TEST_F(ExtractionTest, AHandlerThatRewritesTheArchiveMeanwhileMovesTheLaterEntries) {
  // Refreshing the first entry with longer contents moves the block of the second one; it must be
  // read from the new file, not from the one the extraction began with.
  const std::string name = WriteArchive(
      "arc.qvx", {Stored("", "a.txt", Text("alpha")), Stored("", "b.txt", Text("bravo"))});
  ASSERT_TRUE(engine->OpenArchive(name));
  engine->SavePaths = false;
  WriteNative("src/a.txt", test::MakeBytes(5000, 7));
  bool refreshed = false;
  engine->OnFileExtracted = [&](const std::string&) {
    // std::exchange returns the old flag, so only the first extracted file triggers the rewrite.
    if (std::exchange(refreshed, true)) return;
    // With SavePaths off, src/a.txt replaces the stored a.txt with 5000 bytes, which moves b.txt's
    // block.
    engine->AddFileList(WinPath("src/a.txt"));
  };
  engine->ExtractEntries(WinPath("out"), "");
  EXPECT_TRUE(refreshed);
  EXPECT_TRUE(events.empty());
  // a.txt was extracted before the rewrite, so it keeps the old contents.
  EXPECT_EQ(ReadText("out/a.txt"), "alpha");
  EXPECT_EQ(ReadText("out/b.txt"), "bravo");
}

TEST_F(ExtractionTest, CancellingFromTheProgressHandlerLeavesWhatWasThere) {
  const std::string name =
      WriteArchive("arc.qvx", {Stored("", "a.txt", test::MakeBytes(600000, 3, true))});
  // Over a file, and where nothing is yet (a worker may have put the file in place already).
  for (const bool existing : {true, false}) {
    for (const unsigned threads : {1u, 2u}) {
      SCOPED_TRACE(std::string(existing ? "over a file, " : "no file, ") + std::to_string(threads) +
                   " threads");
      ResetEngine();
      fs::remove_all(NativePath("out"));
      fs::create_directories(NativePath("out"));
      if (existing) WriteNative("out/a.txt", "good");
      engine->PreparingThreads = threads;
      std::vector<std::string> progressTexts;
      engine->OnProgress = [&](const std::string& text, int) {
        progressTexts.push_back(text);
        // Throwing from the handler cancels at once, so it is called only for the one entry line
        // checked below.
        throw EArchiveCancelled();
      };

      EXPECT_THROW(engine->ExtractFiles(name, WinPath("out"), ""), EArchiveCancelled);

      EXPECT_EQ(progressTexts, ExtractingLines(WinPath("out\\a.txt")));
      EXPECT_TRUE(events.empty());
      if (existing) {
        EXPECT_EQ(ReadText("out/a.txt"), "good");
        EXPECT_EQ(ListNative("out"), std::vector<std::string>{"a.txt"});
      } else {
        EXPECT_EQ(ListNative("out"), std::vector<std::string>{});
      }
    }
  }
}

TEST_F(ExtractionTest, ASymbolicLinkInPlaceOfTheOutputIsReplaced) {
  if constexpr (platform::kWindowsSystem) GTEST_SKIP() << "symbolic links need privileges there";
  const std::string name = WriteArchive("arc.qvx", {Stored("", "a.txt", Text("stored"))});
  WriteNative("target.txt", "target");
  MakeDirNative("out");
  fs::create_symlink(NativePath("target.txt"), NativePath("out/a.txt"));

  engine->ExtractFiles(name, WinPath("out"), "");

  // The link is replaced rather than written through, so its target keeps its contents.
  EXPECT_FALSE(fs::is_symlink(NativePath("out/a.txt")));
  EXPECT_EQ(ReadText("out/a.txt"), "stored");
  EXPECT_EQ(ReadText("target.txt"), "target");
}

TEST_F(ExtractionTest, AnOutputThatCannotBeCreatedEndsTheOperation) {
  const std::string name = WriteArchive("arc.qvx", {Stored("", "a.txt", Text("stored"))});
  MakeDirNative("out/a.txt");
  WriteNative("out/a.txt/inside", "kept");

  // The directory in the output's place cannot be replaced by the file: the system's refusal,
  // naming the place, ends the operation.
  try {
    engine->ExtractFiles(name, WinPath("out"), "");
    ADD_FAILURE() << "extraction put a file in place of a directory";
  } catch (const platform::IoError& error) {
    // The failing step is the rename of a QVX temporary in the destination onto the final name, so
    // the data went to a temporary first.
    EXPECT_TRUE(std::string(error.what()).starts_with("rename " + WinPath("out\\QVX")))
        << error.what();
    // ERROR_ACCESS_DENIED on Windows.
    EXPECT_EQ(error.errorCode(), platform::kWindowsSystem ? 5 : EISDIR);
    EXPECT_TRUE(
        std::string(error.what()).ends_with(": " + platform::SystemErrorText(error.errorCode())))
        << error.what();
  }

  EXPECT_EQ(ReadText("out/a.txt/inside"), "kept");
  EXPECT_EQ(ListNative("out"), std::vector<std::string>{"a.txt"});
}

TEST_F(ExtractionTest, ReportsAndSkipsWhatCannotBeExtracted) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string event;
    std::string line;
    std::string logLine;
  };
  const std::string name = WriteArchive("arc.qvx", {Stored("\\d\\", "a.txt", Text("a"))});
  const Case cases[] = {
      {"no archive open", [&] { engine->ExtractFile(WinPath("out"), "\\d\\a.txt"); },
       "No archive is currently open", "Error - No archive open", "No archive open"},
      {"key not in the archive",
       [&] {
         ASSERT_TRUE(engine->OpenArchive(name));
         engine->ExtractFile(WinPath("out"), "\\d\\missing.txt");
       },
       "File not found in archive", "File not found \\d\\missing.txt",
       "File not found \\d\\missing.txt"},
      {"destination blocked by a file",
       [&] {
         WriteNative("out", "a file");
         engine->ExtractWithPath = true;
         engine->ExtractFiles(name, WinPath("out"), "");
       },
       "Unable to create destination path", "Error path creation \\d\\a.txt",
       "Error path creation \\d\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    fs::remove_all(NativePath("out"));

    c.act();

    // Each case expects a short event first, then a window line and a log line in their own
    // wording.
    ASSERT_FALSE(events.empty());
    // The failure that caused it may follow.
    EXPECT_EQ(events.front(), c.event);
    EXPECT_EQ(window.lines(), std::vector<std::string>{c.line});
    EXPECT_TRUE(Logged(c.logLine));
  }
}

TEST_F(ExtractionTest, ExtractsFromEveryArchiveTheMaskFindsAndPassesOverDirectories) {
  WriteArchive("one.qvx", {Stored("", "a.txt", Text("a"))});
  WriteArchive("two.qvx", {Stored("", "b.txt", Text("b"))});
  MakeDirNative("three.qvx");

  // The capital .QVX in the mask still matches the lower-case archives; the directory three.qvx is
  // passed over without an event.
  engine->ExtractFiles(WinPath("*.QVX"), WinPath("out"), "");

  EXPECT_EQ(FilesBelow("out"), (std::set<std::string>{"out/a.txt", "out/b.txt"}));
  EXPECT_TRUE(events.empty());
}

TEST_F(ExtractionTest, AnArchiveMaskMatchingNoFileFailsAfterItsMessage) {
  MakeDirNative("dir.qvx");
  // A mask matching nothing and a mask matching only a directory both count as not found. The
  // message comes before the throw, and the destination is never created.
  for (const std::string& mask : {WinPath("none*.qvx"), WinPath("dir.qvx")}) {
    SCOPED_TRACE(mask);
    ResetEngine();

    EXPECT_THROW(engine->ExtractFiles(mask, WinPath("out"), ""), EArchiveError);

    EXPECT_EQ(events, std::vector<std::string>{"Archive file not found"});
    EXPECT_EQ(window.lines(), std::vector<std::string>{"Archive not found " + mask});
    EXPECT_TRUE(Logged("Archive not found " + mask));
    EXPECT_FALSE(fs::exists(NativePath("out")));
  }
}

TEST_F(ExtractionTest, ExtractEntryWritesExactlyTheEntryIntoAStream) {
  const Bytes content = test::MakeBytes(70000, 5, true);
  const std::string name = WriteArchive("arc.qvx", {Stored("", "a.bin", content)});
  ASSERT_TRUE(engine->OpenArchive(name));
  engine->CheckCRC = true;

  TMemoryStream stream;
  // Writes only the entry's bytes into the caller's stream, checked against the content with
  // CheckCRC on.
  EXPECT_TRUE(engine->ExtractEntry(0, stream));
  EXPECT_EQ(stream.data(), content);

  fs::remove(NativePath("arc.qvx"));
  TMemoryStream unused;
  try {
    // Once the file is removed, the archive cannot be reopened. Two events follow: the engine's
    // message, then the system's open error with the ENOENT text.
    engine->ExtractEntry(0, unused);
    ADD_FAILURE() << "no error raised";
  } catch (const EArchiveError& error) {
    EXPECT_EQ(error.what(), "Unable to open file (" + name + ")");
  }
  EXPECT_EQ(events, (std::vector<std::string>{"Unable to open file (" + name + ")",
                                              "open " + name + ": " + test::SystemText(ENOENT)}));
}

}  // namespace
}  // namespace qvx
