/*
 * Exercises the engine's delete, rename and password check on archives built byte by byte from
 * Block layouts, and compares the file on disk with the engine's registry after every change.
 * ArchiveChangeTest writes arc.qvx through AppendTestBlock and WriteRegistry, keeps those bytes in
 * original, and opens them in a fresh engine whose error events and message lines are recorded.
 * Tests check which entries go, that kept blocks are copied unchanged and packed from offset 0,
 * and that renames alter only path and name. They also check that operations which select nothing,
 * find no archive file, meet an injected system-call failure or are cancelled leave the old
 * archive or the complete new one, with no temporary file beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/DataBlock.h"
#include "engine/PasswordMarker.h"
#include "engine/ZLIBArchiveW.h"
#include "platform/SystemCallFaults.h"
#include "tests/TestSupport.h"

namespace qvx {
namespace {

using platform::SystemCall;
using test::Bytes;

// One piece of a test archive's data area: a stored file, or, with an empty name, bytes that no
// entry refers to.
struct Block {
  // The directory part of the key, with its backslashes; empty for a file stored without a path.
  // An empty name marks orphan bytes instead of a file.
  std::string path;
  std::string name;
  Bytes content;
};

// Orphan bytes have an empty path and name, so WriteArchive appends them to the data area without
// a registry entry.
Block Orphan(std::size_t size, std::uint32_t seed) {
  return {"", "", test::MakeBytes(size, seed)};
}

// The password marker entry: the marker followed by the password, holding one blank.
Block Marker(const std::string& path, const std::string& password) {
  return {path, std::string(kPasswordMarker) + password, Bytes{0x20}};
}

// Entries as readable text, so that a difference shows which field it is in.
std::vector<std::string> Describe(const std::vector<TRegistryEntry>& entries) {
  std::vector<std::string> lines;
  for (const TRegistryEntry& e : entries) {
    // Each field is printed under its own label so a mismatch shows which one differs; the raw
    // comparison in ExpectSameEntries then catches bytes that none of these fields cover.
    lines.push_back(e.Key() + " size " + std::to_string(e.Size()) + " packed " +
                    std::to_string(e.PackedSize()) + " at " + std::to_string(e.Offset()) + " crc " +
                    std::to_string(e.Crc()) + " stored " + std::to_string(e.Stored()) + " level " +
                    std::to_string(e.Level()) + " date " + std::to_string(e.FileDate()));
  }
  return lines;
}

// The same entries, every byte of each record included.
void ExpectSameEntries(const std::vector<TRegistryEntry>& actual,
                       const std::vector<TRegistryEntry>& expected) {
  EXPECT_EQ(Describe(actual), Describe(expected));
  EXPECT_TRUE(actual == expected) << "the records differ in bytes outside their fields";
}

class ArchiveChangeTest : public test::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // The engine is handed this Windows-style path, while the file itself is written and read
    // through the native path helpers.
    archive = WinPath("arc.qvx");
    ResetEngine();
  }
  void TearDown() override {
    // The engine is destroyed before the base TearDown clears the scratch directory.
    engine.reset();
    ScratchDirTest::TearDown();
  }

  // A fresh engine with its error events recorded and an empty messages window.
  void ResetEngine() {
    // emplace destroys any earlier engine and builds a new one on the same window, and the hook
    // and the cleared lists then start each case with no recorded events or lines.
    engine.emplace(window);
    engine->OnErrorLogged = [this](const std::string& msg) { events.push_back(msg); };
    events.clear();
    window.Clear();
  }

  // Writes arc.qvx from the blocks in order (each file deflated when that makes it smaller) and
  // remembers its bytes in `original`.
  void WriteArchive(const std::vector<Block>& layout) {
    TMemoryStream stream;
    std::vector<TRegistryEntry> entries;
    for (const Block& block : layout) {
      if (block.name.empty()) {
        // Orphan bytes go at the current end of the stream, behind whatever the previous block
        // wrote, and get no entry.
        stream.Seek(0, SeekOrigin::End);
        stream.WriteBuffer(block.content.data(), static_cast<std::int64_t>(block.content.size()));
        continue;
      }
      entries.push_back(test::AppendTestBlock(stream, block.path, block.name, block.content));
    }
    // The registry is written after the data area at fcDefault; original keeps the whole file so
    // checks can compare with it and Reopen can put it back.
    WriteRegistry(stream, entries, fcDefault);
    original = stream.data();
    WriteNative("arc.qvx", original);
  }

  void OpenFresh(const std::vector<Block>& layout) {
    WriteArchive(layout);
    Reopen();
  }

  // Puts the archive last written back on disk and opens it in a fresh engine.
  void Reopen() {
    // Writing original again undoes whatever the previous case changed before the fresh engine
    // opens the file.
    WriteNative("arc.qvx", original);
    ResetEngine();
    ASSERT_TRUE(engine->OpenArchive(archive));
  }

  std::vector<TRegistryEntry> EngineEntries() {
    std::vector<TRegistryEntry> entries;
    // Entries are read by index from 0 to FileCount - 1, which is the engine's registry order.
    for (int i = 0; i < engine->FileCount(); ++i) entries.push_back(engine->GetEntry(i));
    return entries;
  }

  // The lines written into the messages window.
  const std::vector<std::string>& Lines() const { return window.lines(); }

  // The archive as it now stands on disk must be what the engine holds, with no temporary file
  // left beside it.
  test::ArchiveOnDisk ReadBack() {
    const test::ArchiveOnDisk now(ReadNative("arc.qvx"));
    SCOPED_TRACE("the engine's registry against the file");
    ExpectSameEntries(EngineEntries(), now.entries);
    // Only arc.qvx may remain, so a temporary file left behind by a rewrite shows up as a failure.
    EXPECT_EQ(ListNative(), std::vector<std::string>{"arc.qvx"}) << "a temporary file was left";
    return now;
  }

  std::filesystem::file_time_type ArchiveTime() const {
    return std::filesystem::last_write_time(NativePath("arc.qvx"));
  }

  InMemoryMessagesWindow window;
  std::optional<TZLBArchive> engine;
  std::vector<std::string> events;
  std::string archive;
  Bytes original;
};

using DeletingTest = ArchiveChangeTest;
using RenamingTest = ArchiveChangeTest;
using DeletingAndRenamingTest = ArchiveChangeTest;

// Files with and without paths, an empty file, a marker with a path, and orphaned bytes at the
// start, between blocks and at the end of the data area.
const std::vector<Block>& DeletingLayout() {
  static const std::vector<Block> layout = {
      Orphan(37, 1),
      {"", "readme.txt", test::MakeBytes(3000, 2, true)},
      {"\\db\\", "a.dbf", test::MakeBytes(5000, 3, true)},
      Orphan(11, 4),
      {"\\db\\sub\\", "b.dbf", test::MakeBytes(700, 5)},
      {"\\db\\", "c.idx", test::MakeBytes(900, 6, true)},
      {"", "d.dbf", test::MakeBytes(100, 7)},
      {"\\other\\", "e.DBF", {}},
      {"\\help\\", "f.hlp", test::MakeBytes(400, 9, true)},
      Marker("\\arch\\", ""),
      Orphan(23, 10),
  };
  return layout;
}

TEST_F(DeletingTest, MaskSelectsEntriesAndDataAreaIsCompacted) {
  struct Case {
    const char* mask;
    const char* withoutFiles;
    std::vector<std::string> deleted;  // keys, in registry order
  };
  // withoutFiles removes matches from the mask's selection: '\DB\*' without '\db\sub\*' deletes
  // a.dbf and c.idx but keeps sub\b.dbf. A star spans backslashes, matching ignores case, and
  // blanks around the mask are dropped, so '  *.dbf ' also takes e.DBF. The marker entry survives
  // every mask, including '*' and '*qvx32pwd'.
  const Case cases[] = {
      {"\\db\\*.dbf", "", {"\\db\\a.dbf", "\\db\\sub\\b.dbf"}},
      {"  *.dbf ", "", {"\\db\\a.dbf", "\\db\\sub\\b.dbf", "d.dbf", "\\other\\e.DBF"}},
      {"\\DB\\*", "\\db\\sub\\*", {"\\db\\a.dbf", "\\db\\c.idx"}},
      {"*",
       "",
       {"readme.txt", "\\db\\a.dbf", "\\db\\sub\\b.dbf", "\\db\\c.idx", "d.dbf", "\\other\\e.DBF",
        "\\help\\f.hlp"}},
      {"*",
       "*.hlp",
       {"readme.txt", "\\db\\a.dbf", "\\db\\sub\\b.dbf", "\\db\\c.idx", "d.dbf", "\\other\\e.DBF"}},
      {"*qvx32pwd", "", {}},
      {"nothing*", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mask '") + c.mask + "' without '" + c.withoutFiles + "'");
    OpenFresh(DeletingLayout());
    const test::ArchiveOnDisk before(original);
    engine->WithoutFiles = c.withoutFiles;
    engine->DeleteFiles(c.mask);

    std::vector<std::string> lines;
    std::vector<std::string> kept;
    // Expected message lines follow the registry order of the original archive, one 'Deleting key'
    // for each deleted entry.
    for (const std::string& key : before.Keys()) {
      if (std::find(c.deleted.begin(), c.deleted.end(), key) != c.deleted.end()) {
        lines.push_back("Deleting " + key);
      } else {
        kept.push_back(key);
      }
    }
    EXPECT_EQ(Lines(), lines);
    EXPECT_TRUE(events.empty());

    // The kept blocks lie back to back from offset 0 in registry order, each byte for byte as
    // before; the orphaned bytes are gone. Only the offsets of the entries change.
    const test::ArchiveOnDisk after = ReadBack();
    EXPECT_EQ(after.Keys(), kept);
    Bytes expectedData;
    // Expected data is rebuilt by appending each kept entry's old block in order, so each offset
    // must equal the bytes placed before it. readme.txt first sat behind 37 orphan bytes; once
    // kept, it must move to offset 0.
    for (const TRegistryEntry& entry : after.entries) {
      const TRegistryEntry* old = before.Find(entry.Key());
      ASSERT_NE(old, nullptr);
      EXPECT_EQ(entry.Offset(), static_cast<std::int32_t>(expectedData.size())) << entry.Key();
      TRegistryEntry moved = *old;
      moved.SetOffset(entry.Offset());
      ExpectSameEntries({entry}, {moved});
      const Bytes block = before.BlockOf(*old);
      expectedData.insert(expectedData.end(), block.begin(), block.end());
    }
    EXPECT_EQ(after.dataArea, expectedData);
    EXPECT_TRUE(engine->CheckPassword()) << "the archive still accepts its password";
  }
}

TEST_F(DeletingTest, MaskMatchingNothingRewritesTheSameEntriesAndData) {
  OpenFresh({{"\\a\\", "one.txt", test::MakeBytes(4000, 1, true)},
             {"", "two.bin", test::MakeBytes(600, 2)},
             Marker("", "")});
  // A mask that matches nothing still rewrites the archive, unlike the blank masks in
  // OperationsThatSelectNothingWriteNothing, so the new compression level reaches the registry.
  engine->CompressionLevel = fcNone;
  engine->DeleteFiles("*.none");

  const test::ArchiveOnDisk before(original);
  const test::ArchiveOnDisk after = ReadBack();
  EXPECT_EQ(after.dataArea, before.dataArea);
  ExpectSameEntries(after.entries, before.entries);
  EXPECT_NE(ReadNative("arc.qvx"), original) << "the registry is written anew at the new level";
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DeletingTest, EntriesAreDeletedByTheFirstItemWithTheirKey) {
  OpenFresh({{"\\db\\", "a.dbf", test::MakeBytes(100, 1)},
             {"\\DB\\", "A.DBF", test::MakeBytes(200, 2)},
             {"", "x.txt", test::MakeBytes(300, 3)},
             {"\\db\\", "x.txt", test::MakeBytes(400, 4)},
             Marker("\\arch\\", "pw")});
  // The drive goes from an item's key whatever SavePaths says.
  engine->SavePaths = false;
  // Each item deletes only the first entry whose key it matches. 'C:\db\a.dbf' loses its drive and
  // takes \db\a.dbf, leaving \DB\A.DBF. 'D:x.txt' takes x.txt rather than \db\x.txt. The marker
  // item, written in other case, removes the marker, so 'pw' is refused afterwards. Items that
  // matched are removed from the list.
  std::vector<std::string> list = {"C:\\db\\a.dbf", "\\nowhere\\z.txt", "\\arch\\QVX32PWDpw",
                                   "D:x.txt"};
  engine->DeleteEntries(list);

  EXPECT_EQ(list, std::vector<std::string>{"\\nowhere\\z.txt"}) << "items used are removed";
  EXPECT_EQ(ReadBack().Keys(), (std::vector<std::string>{"\\DB\\A.DBF", "\\db\\x.txt"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Deleting \\db\\a.dbf", "Deleting x.txt"}))
      << "no line for the marker entry";
  engine->Password = "pw";
  EXPECT_FALSE(engine->CheckPassword());
}

TEST_F(DeletingTest, BlockBeyondTheEndOfTheFileLeavesTheArchiveAsItWas) {
  // A damaged registry: the kept entry claims more bytes than the file holds.
  TMemoryStream stream;
  const Bytes data = test::MakeBytes(100, 1);
  stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  TRegistryEntry gone;
  gone.SetName("gone.txt");
  gone.SetSize(10);
  gone.SetPackedSize(10);
  gone.SetStored(1);
  TRegistryEntry damaged = gone;
  damaged.SetName("damaged.txt");
  // damaged, at offset 50, claims 100000 bytes, while the data area written above holds only 100.
  damaged.SetOffset(50);
  damaged.SetSize(100000);
  damaged.SetPackedSize(100000);
  WriteRegistry(stream, {gone, damaged}, fcDefault);
  original = stream.data();
  Reopen();

  // The block lies past the end of the file: reading it fails, and that ends the operation.
  try {
    // Deleting gone.txt means copying damaged's block, so the read error must surface before
    // anything replaces the file.
    engine->DeleteFiles("gone.txt");
    ADD_FAILURE() << "deleting went on past a block beyond the end of the file";
  } catch (const EStreamError& error) {
    EXPECT_STREQ(error.what(), "Stream read error");
  }
  // The file is byte for byte the original, so the failed copy never took its place.
  EXPECT_EQ(ReadNative("arc.qvx"), original);
  ExpectSameEntries(ReadBack().entries, {gone, damaged});
}

TEST_F(DeletingTest, ChangesByAnotherEngineAreNotLost) {
  OpenFresh({{"", "a.txt", test::MakeBytes(100, 1)},
             {"", "b.txt", test::MakeBytes(200, 2)},
             {"", "c.txt", test::MakeBytes(300, 3)},
             Marker("", "")});
  InMemoryMessagesWindow otherWindow;
  TZLBArchive other(otherWindow);
  ASSERT_TRUE(other.OpenArchive(archive));
  // The other engine's delete rewrites the file while this engine still holds the registry that
  // includes a.txt.
  other.DeleteFiles("a.txt");

  // This engine still holds the registry it read before the other one changed the file.
  engine->RenameEntry("b.txt", "renamed.txt");
  engine->DeleteFiles("c.txt");
  const test::ArchiveOnDisk after = ReadBack();
  // a.txt stays deleted and b.txt keeps its own data under the new name, so the later changes
  // start from the file as it now is, not from the registry read earlier.
  EXPECT_EQ(after.Keys(), (std::vector<std::string>{"renamed.txt", "qvx32pwd"}));
  const test::ArchiveOnDisk before(original);
  EXPECT_EQ(after.BlockOf(after.entries[0]), before.BlockOf(*before.Find("b.txt")));
}

TEST_F(DeletingAndRenamingTest, OperationsThatSelectNothingWriteNothing) {
  EXPECT_NO_THROW(engine->DeleteFiles("   ")) << "a blank mask needs no open archive";
  EXPECT_TRUE(events.empty());

  struct Case {
    const char* what;
    std::function<void(TZLBArchive&)> run;
  };
  const Case cases[] = {
      {"empty mask", [](TZLBArchive& e) { e.DeleteFiles(""); }},
      {"blank mask", [](TZLBArchive& e) { e.DeleteFiles("  "); }},
      {"rename of a missing name", [](TZLBArchive& e) { e.RenameEntry("\\a\\b.txt", "c.txt"); }},
      {"rename of a missing marker",
       [](TZLBArchive& e) { e.RenameEntry("qvx32pwdother", "qvx32pwdnew"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reopens a fresh archive that holds orphan bytes, so any rewrite would show up as
    // changed file bytes.
    OpenFresh({{"\\a\\", "a.txt", test::MakeBytes(100, 1)}, Orphan(5, 2), Marker("", "")});
    // Whole seconds, which every file system keeps exactly.
    const auto past = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The modification time is set an hour back; finding it unchanged afterwards shows that the
    // file was neither written nor replaced.
    std::filesystem::last_write_time(NativePath("arc.qvx"), past);
    c.run(*engine);
    EXPECT_EQ(ReadNative("arc.qvx"), original);
    EXPECT_EQ(ArchiveTime(), past);
    EXPECT_EQ(ListNative(), std::vector<std::string>{"arc.qvx"});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Lines().empty());
  }
}

TEST_F(DeletingAndRenamingTest, WithoutAnArchiveFileTheOperationIsAbandoned) {
  const std::vector<Block> layout = {{"\\docs\\", "old.txt", test::MakeBytes(100, 1)},
                                     Marker("", "")};
  struct Case {
    const char* what;
    bool open;        // false: nothing opened at all
    bool newArchive;  // prepared by CreateArchive, never written
    std::function<void(TZLBArchive&)> run;
    std::string event;
    bool logged;  // the event also goes to the error log
  };
  // The message carries the Windows-style path the engine was given.
  const std::string unableToOpen = "Unable to open file (" + archive + ")";
  const Case cases[] = {
      {"delete by mask, nothing open", false, false, [](TZLBArchive& e) { e.DeleteFiles("*"); },
       "No archive is currently open", true},
      {"delete list, nothing open", false, false,
       [](TZLBArchive& e) {
         std::vector<std::string> list = {"a"};
         e.DeleteEntries(list);
       },
       "No archive is currently open", false},
      {"rename, nothing open", false, false, [](TZLBArchive& e) { e.RenameEntry("a", "b"); },
       "No archive is currently open", false},
      {"delete, file removed", true, false, [](TZLBArchive& e) { e.DeleteFiles("*"); },
       unableToOpen, false},
      {"delete matching nothing, file removed", true, false,
       [](TZLBArchive& e) { e.DeleteFiles("none"); }, unableToOpen, false},
      {"rename, file removed", true, false,
       [](TZLBArchive& e) { e.RenameEntry("\\docs\\old.txt", "new.txt"); }, unableToOpen, false},
      {"delete in a new archive", true, true, [](TZLBArchive& e) { e.DeleteFiles("*"); },
       unableToOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    std::filesystem::remove(NativePath("arc.qvx"));
    engine->CreateErrorLog = true;
    engine->ErrorLogFileName = WinPath("errors.log");
    // An archive that was created but never written has no file on disk, so deleting in it fails
    // the same way a removed file does.
    if (c.newArchive) {
      ASSERT_TRUE(engine->CreateArchive(archive));
      ASSERT_TRUE(engine->newArchive());
    } else if (c.open) {
      WriteArchive(layout);
      ASSERT_TRUE(engine->OpenArchive(archive));
      // Removing the file after a successful open leaves the engine with a registry but no file to
      // copy from.
      std::filesystem::remove(NativePath("arc.qvx"));
    }
    try {
      c.run(*engine);
      ADD_FAILURE() << "not abandoned";
    } catch (const EArchiveError& error) {
      EXPECT_EQ(std::string(error.what()), c.event);
      ASSERT_FALSE(events.empty());
      // The event comes before the raise; the failure that caused it may follow.
      EXPECT_EQ(events.front(), c.event);
    }
    // Neither the archive nor a temporary file is created.
    const std::vector<std::string> names = ListNative();
    // Only the case with logged set expects errors.log, holding a ':No archive open' line; every
    // other case raises without creating any file.
    EXPECT_EQ(names,
              c.logged ? std::vector<std::string>{"errors.log"} : std::vector<std::string>{});
    if (c.logged) {
      const Bytes log = ReadNative("errors.log");
      EXPECT_NE(std::string(log.begin(), log.end()).find(":No archive open\r\n"),
                std::string::npos);
      std::filesystem::remove(NativePath("errors.log"));
    }
  }
}

// An entry with a path, one without, the marker, and orphaned bytes that renaming keeps.
const std::vector<Block>& RenamingLayout() {
  static const std::vector<Block> layout = {
      Orphan(29, 1),
      {"\\docs\\", "old.txt", test::MakeBytes(2000, 2, true)},
      Orphan(13, 3),
      {"", "plain.txt", test::MakeBytes(300, 4)},
      Marker("\\arch\\", "PW"),
      Orphan(7, 5),
  };
  return layout;
}

TEST_F(RenamingTest, OnlyNameAndPathChangeAndTheDataAreaIsCopiedWhole) {
  struct Case {
    const char* oldName;
    const char* newName;
    int index;
    const char* path;
    const char* name;
    const char* lookup;  // found, with SavePaths on, at `found`
    int found;
  };
  // index is the position of the renamed entry in the registry, orphans excluded. The old name
  // matches without regard to case or drive, as 'C:\DOCS\OLD.TXT' and 'qvx32pwdpw' show. A drive
  // kept in the new path makes IndexOfFile miss the entry, both with and without that drive, and
  // 'd:x.txt' is stored as path 'd:\' with name x.txt.
  const Case cases[] = {
      {"\\docs\\old.txt", "\\docs\\new.txt", 0, "\\docs\\", "new.txt", "\\DOCS\\NEW.TXT", 0},
      {"C:\\DOCS\\OLD.TXT", "\\archive\\new.txt", 0, "\\archive\\", "new.txt", "\\archive\\new.txt",
       0},
      {"\\docs\\old.txt", "new.txt", 0, "", "new.txt", "new.txt", 0},
      {"\\docs\\old.txt", "C:\\docs\\new.txt", 0, "C:\\docs\\", "new.txt", "C:\\docs\\new.txt", -1},
      {"\\docs\\old.txt", "C:\\docs\\new.txt", 0, "C:\\docs\\", "new.txt", "\\docs\\new.txt", -1},
      {"plain.txt", "sub\\x.txt", 1, "sub\\", "x.txt", "sub\\x.txt", 1},
      {"plain.txt", "d:x.txt", 1, "d:\\", "x.txt", "x.txt", -1},
      {"qvx32pwdpw", "\\docs\\old.txt", 2, "\\docs\\", "old.txt", "\\docs\\old.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
    OpenFresh(RenamingLayout());
    engine->RenameEntry(c.oldName, c.newName);

    const test::ArchiveOnDisk before(original);
    std::vector<TRegistryEntry> expected = before.entries;
    expected[static_cast<std::size_t>(c.index)].SetPath(c.path);
    expected[static_cast<std::size_t>(c.index)].SetName(c.name);
    const test::ArchiveOnDisk after = ReadBack();
    // Renaming copies the data area whole, orphans included, so only the registry may differ.
    EXPECT_EQ(after.dataArea, before.dataArea);
    ExpectSameEntries(after.entries, expected);
    EXPECT_EQ(engine->IndexOfFile(c.lookup), c.found);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Lines().empty());
  }
}

TEST_F(RenamingTest, LongNewNamesAreCutAndKeepTheirBackslash) {
  const std::string directory = "\\" + std::string(300, 'd') + "\\";
  const std::string name(300, 'n');
  OpenFresh(RenamingLayout());
  engine->RenameEntry("plain.txt", directory + name);
  const TRegistryEntry renamed = ReadBack().entries[1];
  EXPECT_EQ(renamed.Name(), name.substr(0, 255));
  // Cut to 255, then given its backslash, which the final cut to 255 takes again.
  EXPECT_EQ(renamed.Path(), directory.substr(0, 255));

  // The cut key, given as the old name, finds the stored entry, so a rename can be reached through
  // what was actually stored.
  engine->RenameEntry(directory.substr(0, 255) + name.substr(0, 255), "\\short\\n.txt");
  EXPECT_EQ(ReadBack().entries[1].Key(), "\\short\\n.txt");
}

TEST_F(RenamingTest, RenamingTheMarkerChangesThePassword) {
  OpenFresh(RenamingLayout());
  // The old marker name matches in any case. Afterwards CheckPassword accepts 'New' in any case
  // and refuses the old 'PW', while the data area stays as it was.
  engine->RenameEntry("qvx32pwdPW", "qvx32pwdNew");
  EXPECT_EQ(ReadBack().dataArea, test::ArchiveOnDisk(original).dataArea);
  for (const auto& [password, accepted] :
       std::vector<std::pair<std::string, bool>>{{"New", true}, {"nEW", true}, {"PW", false}}) {
    engine->Password = password;
    EXPECT_EQ(engine->CheckPassword(), accepted) << password;
  }

  // A marker renamed to a plain name leaves no password that the archive accepts.
  engine->RenameEntry("qvx32pwdnew", "plain");
  for (const std::string password : {"", "new", "PW"}) {
    engine->Password = password;
    EXPECT_FALSE(engine->CheckPassword()) << password;
  }
}

TEST_F(DeletingAndRenamingTest, CheckPasswordNeedsTheMarkerOfTheTrimmedPassword) {
  struct Case {
    std::optional<std::string> marker;  // the password of the marker entry; none: no marker
    const char* password;
    bool accepted;
  };
  // The password is trimmed and compared with the marker's password without regard to case. A
  // marker holding an empty password accepts blanks. With no marker, no password is accepted, not
  // even an empty one.
  const Case cases[] = {
      {"", "", true},
      {"", "   ", true},
      {"", "x", false},
      {"Secret", "Secret", true},
      {"Secret", "sECRET", true},
      {"Secret", " Secret ", true},
      {"Secret", "", false},
      {"Secret", "Secre", false},
      {"Secret", "Secret2", false},
      {std::nullopt, "", false},
      {std::nullopt, "Secret", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.marker ? "marker '" + *c.marker + "'" : "no marker") +
                 ", password '" + c.password + "'");
    std::vector<Block> layout = {{"\\d\\", "file.txt", test::MakeBytes(50, 1)}};
    if (c.marker) layout.push_back(Marker("\\some\\dir\\", *c.marker));
    OpenFresh(layout);
    engine->Password = c.password;
    EXPECT_EQ(engine->CheckPassword(), c.accepted);
  }
}

// A delete and a rename large enough to need several writes while copying.
struct Operation {
  const char* what;
  std::function<void(TZLBArchive&)> run;
};
const Operation kOperations[] = {
    {"delete", [](TZLBArchive& e) { e.DeleteFiles("*.txt"); }},
    {"rename", [](TZLBArchive& e) { e.RenameEntry("\\docs\\old.txt", "\\new\\new.txt"); }},
};
const std::vector<Block>& LargeLayout() {
  static const std::vector<Block> layout = {
      {"\\docs\\", "old.txt", test::MakeBytes(140000, 1)},
      Orphan(1000, 2),
      {"", "keep.bin", test::MakeBytes(90000, 3)},
      {"", "gone.txt", test::MakeBytes(1000, 4)},
      Marker("", ""),
  };
  return layout;
}

TEST_F(DeletingAndRenamingTest, FailedRewriteLeavesTheOldArchiveOrTheCompleteNewOne) {
  struct Fault {
    SystemCall call;
    int errorCode;
    const char* what;
  };
  // The faults cover writing the new file, flushing it to disk and renaming it into place, each
  // failing with the errno given.
  const Fault faults[] = {
      {SystemCall::Write, ENOSPC, "write ENOSPC"},
      {SystemCall::Write, EIO, "write EIO"},
      {SystemCall::Fsync, EIO, "fsync"},
      {SystemCall::Rename, EIO, "rename"},
  };
  for (const Operation& operation : kOperations) {
    OpenFresh(LargeLayout());
    // complete is the archive after a clean run, the only result allowed when the operation does
    // not raise.
    const Bytes old = original;
    operation.run(*engine);
    const Bytes complete = ReadNative("arc.qvx");
    ASSERT_NE(complete, old);

    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(operation.what) + ", " + fault.what);
      unsigned runsKeepingOld = 0;
      bool raised = false;
      test::SweepNthCall(
          fault.call, fault.errorCode, [this] { Reopen(); },
          [&] {
            raised = false;
            try {
              operation.run(*engine);
            } catch (const std::exception&) {
              raised = true;
            }
          },
          [&](unsigned, bool struck) {
            const Bytes now = ReadNative("arc.qvx");
            ReadBack();
            // When no fault struck, or one struck without the operation raising, the run must end
            // in the complete archive. ReadBack checks in every case that the engine matches the
            // file and that no temporary file remains.
            if (!struck || !raised) {
              EXPECT_FALSE(raised);
              EXPECT_EQ(now, complete);
              return;
            }
            EXPECT_TRUE(now == old || now == complete) << "the archive is neither old nor new";
            if (now == old) ++runsKeepingOld;
          });
      // At least one failing call must come before the swap, so the old archive survived at least
      // once.
      EXPECT_GT(runsKeepingOld, 0u) << "no failure before the new archive took the old one's place";
    }
  }
}

TEST_F(DeletingAndRenamingTest, ProgressHandlerCanCancelTheCopy) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.what);
    OpenFresh(LargeLayout());
    int reports = 0;
    engine->OnProgress = [&reports](const std::string&, int) {
      ++reports;
      // Throwing from the first progress report cancels the operation, which must leave both the
      // file and the registry as they were.
      throw EArchiveCancelled();
    };
    EXPECT_THROW(operation.run(*engine), EArchiveCancelled);
    // A single report shows that the copy stopped at the first one.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ReadNative("arc.qvx"), original);
    ExpectSameEntries(ReadBack().entries, test::ArchiveOnDisk(original).entries);
  }
}

}  // namespace
}  // namespace qvx
