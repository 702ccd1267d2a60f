// The Options window's settings table, its values and their settings-file section, the placement
// keys, the command words built from the options, and the layout rules; no toolkit involved.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/EngineTexts.h"
#include "frontend/AboutBox.h"
#include "frontend/CommandWords.h"
#include "frontend/DialogResults.h"
#include "frontend/FileDialogs.h"
#include "frontend/FormControls.h"
#include "frontend/OptionSettings.h"
#include "frontend/WindowLayout.h"
#include "frontend/WindowPlacement.h"
#include "platform/NativePath.h"
#include "tests/TestSupport.h"

namespace qvx::test {
namespace {

using frontend::TOptionControl;
using frontend::TOptionValues;
using frontend::TWords;
using C = TOptionControl;

// Each test gets its own scratch directory from ScratchDirTest and works on a single settings file
// named qvx32w.INI inside it, reached through WinPath, ReadNative and WriteNative.
class FrontendOptionsTest : public ScratchDirTest {
 protected:
  // Each call builds a new section object over the same file. A load after a save therefore reads
  // what was written to disk, not anything the saving object still holds. The placement tests pass
  // "TF_QVX" instead of the Options section.
  frontend::TSettingsSection Section(const std::string& name = frontend::kOptionsSection) {
    return frontend::TSettingsSection(name, WinPath("qvx32w.INI"));
  }
  // The file's text with its line ends as "\n" (the Windows build writes CR LF).
  std::string SettingsText() const {
    const Bytes bytes = ReadNative("qvx32w.INI");
    std::string text(bytes.begin(), bytes.end());
    // std::erase removes every CR, so the expected texts below can be written with "\n" alone and
    // still match either line-end style.
    std::erase(text, '\r');
    return text;
  }
};

// The save writes the keyed controls in a fixed order that is not sorted by name: CheckBox5 comes
// last, after TabbedNotebook1. The log name is run through ToDisplayText so the expectation
// matches the separators the file actually gets.
TEST_F(FrontendOptionsTest, BuiltInValuesAreWrittenInTheFilesOrder) {
  frontend::TSettingsSection section = Section();
  // Default-constructed values carry the built-in settings: mask "*.*", RadioButton1, RadioButton4
  // and RadioButton6 ticked, split size 1456000 and page 0.
  frontend::SaveOptionKeys(section, TOptionValues());
  EXPECT_EQ(SettingsText(),
            "[TF_Options]\n"
            "Edit1_Text=*.*\n"
            "Edit3_Text=" +
                platform::ToDisplayText(texts::kDefaultErrorLogFileName) +
                "\n"
                "CheckBox1_Checked=False\nCheckBox3_Checked=False\nCheckBox6_Checked=False\n"
                "CheckBox7_Checked=False\nCheckBox8_Checked=False\n"
                "RadioButton1_Checked=True\nRadioButton2_Checked=False\n"
                "RadioButton3_Checked=False\nRadioButton4_Checked=True\n"
                "RadioButton5_Checked=False\nRadioButton6_Checked=True\n"
                "RadioButton7_Checked=False\n"
                "SpinEdit1_Value=1456000\nTabbedNotebook1_PageIndex=0\nCheckBox5_Checked=False\n");
  // The table is indexed by control, and only the password controls have no key.
  for (const frontend::TOptionSetting& setting : frontend::OptionSettings()) {
    SCOPED_TRACE(setting.name);
    // The test compares addresses, so looking an entry up by its control must return that very
    // table entry and not a copy. This proves the table holds exactly one entry per control.
    EXPECT_EQ(&frontend::OptionSetting(setting.control), &setting);
    EXPECT_EQ(setting.key.empty(), setting.control == C::CheckBox2 || setting.control == C::Edit2);
  }
}

TEST_F(FrontendOptionsTest, ValuesRoundTripThroughTheSection) {
  TOptionValues values;
  // Ticking RadioButton2 and RadioButton7 also unticks RadioButton1 and RadioButton6, as the
  // loaded values below show, so each button belongs to a group where only one stays ticked.
  values.SetChecked(C::RadioButton2, true);
  values.SetChecked(C::RadioButton3, true);
  values.SetChecked(C::RadioButton7, true);
  values.SetChecked(C::CheckBox5, true);
  // The blanks are trimmed here, but the extract command words keep the mask exactly as typed.
  values.SetText(C::Edit1, " *.txt ");
  values.SetText(C::SpinEdit1, "3000");
  values.SetPageIndex(2);
  // The password tick and text (CheckBox2, Edit2) are the two controls without a key, so neither
  // reaches the file.
  values.SetChecked(C::CheckBox2, true);
  values.SetText(C::Edit2, "secret");
  frontend::TSettingsSection section = Section();
  frontend::SaveOptionKeys(section, values);
  // The whole file text is searched, not just one key, so the password must not appear under any
  // name.
  EXPECT_EQ(SettingsText().find("secret"), std::string::npos) << "the password is never stored";

  TOptionValues loaded;
  // The load starts from defaults, so anything that was not stored keeps its built-in value; that
  // is why CheckBox2 comes back unticked.
  frontend::LoadOptionKeys(Section(), loaded);
  EXPECT_TRUE(loaded.Checked(C::RadioButton2));
  EXPECT_FALSE(loaded.Checked(C::RadioButton1));
  EXPECT_TRUE(loaded.Checked(C::RadioButton3));
  EXPECT_TRUE(loaded.Checked(C::RadioButton7));
  EXPECT_FALSE(loaded.Checked(C::RadioButton6));
  EXPECT_TRUE(loaded.Checked(C::CheckBox5));
  EXPECT_EQ(loaded.Text(C::Edit1), "*.txt");  // written without its blanks
  EXPECT_EQ(loaded.Text(C::SpinEdit1), "3000");
  EXPECT_EQ(loaded.PageIndex(), 2);
  EXPECT_FALSE(loaded.Checked(C::CheckBox2));
}

TEST_F(FrontendOptionsTest, OddStoredValuesFollowTheReadingRules) {
  struct Case {
    const char* name;
    std::string section;
    std::function<void(const TOptionValues&)> check;
  };
  // Each case's text becomes the entire body of the Options section, and the check callback
  // inspects the values after loading.
  const std::vector<Case> cases = {
      {"lower-case true ticks", "CheckBox1_Checked= true \n",
       [](const TOptionValues& v) { EXPECT_TRUE(v.Checked(C::CheckBox1)); }},
      {"another word leaves the box", "CheckBox8_Checked=yes\n",
       [](const TOptionValues& v) { EXPECT_TRUE(v.Checked(C::CheckBox8)); }},
      {"split size below the range", "SpinEdit1_Value=500\n",
       [](const TOptionValues& v) { EXPECT_EQ(v.Text(C::SpinEdit1), "1000"); }},
      {"split size that is no number", "SpinEdit1_Value=many\n",
       [](const TOptionValues& v) { EXPECT_EQ(v.Text(C::SpinEdit1), "1000"); }},
      {"split size above the range", "SpinEdit1_Value=2000000000\n",
       [](const TOptionValues& v) { EXPECT_EQ(v.Text(C::SpinEdit1), "999999999"); }},
      {"page index outside the pages", "TabbedNotebook1_PageIndex=7\n",
       [](const TOptionValues& v) { EXPECT_EQ(v.PageIndex(), 1); }},
      {"group stored all False has none selected",
       "RadioButton1_Checked=False\nRadioButton2_Checked=false\n",
       [](const TOptionValues& v) {
         EXPECT_FALSE(v.Checked(C::RadioButton1));
         EXPECT_FALSE(v.Checked(C::RadioButton2));
       }},
      {"the last button stored True wins",
       "RadioButton5_Checked=True\nRadioButton6_Checked=False\nRadioButton7_Checked=TRUE\n",
       [](const TOptionValues& v) {
         EXPECT_FALSE(v.Checked(C::RadioButton5));
         EXPECT_TRUE(v.Checked(C::RadioButton7));
       }},
      {"missing keys leave the controls", "Unrelated=1\n",
       [](const TOptionValues& v) { EXPECT_EQ(v.Text(C::Edit1), "*.*"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is rewritten for every case, so no case sees keys left over from an earlier one.
    WriteNative("qvx32w.INI", "[TF_Options]\n" + c.section);
    TOptionValues values;
    // CheckBox8 ticked and page 1 differ from the built-in values (False and 0). This lets a case
    // tell a control the load left alone from one it reset. For example, "yes" and page 7 both
    // leave these presets in place.
    values.SetChecked(C::CheckBox8, true);
    values.SetPageIndex(1);
    // True is matched ignoring case and surrounding blanks; " true " ticks CheckBox1.
    frontend::LoadOptionKeys(Section(), values);
    // The split size is clamped into 1000..999999999 on load: 500 and "many" become 1000, and
    // 2000000000 becomes 999999999.
    c.check(values);
  }
}

// Reset returns every control to its built-in value except Edit2 and Edit3. The password text and
// log name survive, but the CheckBox2 tick, the radio choice, the split size and the page are all
// reset.
TEST_F(FrontendOptionsTest, DefaultButtonKeepsThePasswordAndTheLogName) {
  TOptionValues values;
  values.SetChecked(C::RadioButton2, true);
  values.SetChecked(C::CheckBox2, true);
  values.SetText(C::Edit2, "secret");
  values.SetText(C::Edit3, "log.txt");
  values.SetText(C::SpinEdit1, "5000");
  values.SetPageIndex(3);
  values.Reset();
  TOptionValues expected;
  expected.SetText(C::Edit2, "secret");
  expected.SetText(C::Edit3, "log.txt");
  EXPECT_EQ(values, expected);
}

// "dir" is created as an ordinary file, so the section's path dir\qvx32w.INI cannot be created.
// The message names only the file, without the directory.
TEST_F(FrontendOptionsTest, AFileThatCannotBeWrittenIsReportedByItsName) {
  WriteNative("dir", "not a directory");
  frontend::TSettingsSection section(frontend::kOptionsSection, WinPath("dir\\qvx32w.INI"));
  try {
    frontend::SaveOptionKeys(section, TOptionValues());
    FAIL() << "no error";
  } catch (const frontend::ESettingsNotWritten& error) {
    EXPECT_STREQ(error.what(), "Unable to write to qvx32w.INI");
  }
}

// The letter chooses the operation: 'a', 'e' and 's' each give a first word, and any other letter
// gives no words. Switch words come out in a fixed order, whatever order the setters ran in.
TEST(FrontendCommandWordsTest, WordsFollowTheOptions) {
  struct Case {
    const char* name;
    std::function<void(TOptionValues&)> set;
    char letter;
    TWords words;
  };
  const std::vector<Case> cases = {
      {"built-in add", [](TOptionValues&) {}, 'a', {"b"}},
      {"built-in extract", [](TOptionValues&) {}, 'e', {"e"}},
      {"built-in split", [](TOptionValues&) {}, 's', {"s"}},
      {"no words for other letters", [](TOptionValues&) {}, 'm', {}},
      {"every add switch in order",
       [](TOptionValues& o) {
         o.SetChecked(C::RadioButton3, true);
         o.SetChecked(C::RadioButton5, true);
         o.SetChecked(C::CheckBox2, true);
         // The password is trimmed before it becomes "-ppw".
         o.SetText(C::Edit2, "  pw  ");
         o.SetChecked(C::CheckBox6, true);
         o.SetChecked(C::CheckBox7, true);
         o.SetChecked(C::CheckBox8, true);
         o.SetChecked(C::CheckBox5, true);
       },
       'a',
       {"a", "-m", "-ppw", "-h", "-s", "-r", "-o"}},
      {"fastest", [](TOptionValues& o) { o.SetChecked(C::RadioButton7, true); }, 'a', {"b", "-f"}},
      {"no level selected: no level word",
       [](TOptionValues& o) { o.SetChecked(C::RadioButton6, false); },
       'a',
       {"b"}},
      {"empty password with the box ticked",
       [](TOptionValues& o) {
         o.SetChecked(C::CheckBox2, true);
         // A ticked box with an all-blank password still yields a bare "-p". An untyped tick is
         // not dropped; only an unticked box drops the word, even when a password is typed.
         o.SetText(C::Edit2, "   ");
       },
       'e',
       {"e", "-p"}},
      {"password typed but not ticked",
       [](TOptionValues& o) { o.SetText(C::Edit2, "pw"); },
       'e',
       {"e"}},
      {"every extract switch in order, mask as typed",
       [](TOptionValues& o) {
         o.SetChecked(C::RadioButton2, true);
         o.SetChecked(C::CheckBox1, true);
         o.SetChecked(C::CheckBox2, true);
         o.SetText(C::Edit2, "pw");
         o.SetChecked(C::CheckBox3, true);
         // The log path is trimmed into "-t...", while the mask in Edit1 keeps its leading blank.
         o.SetText(C::Edit3, " \\logs\\err.txt ");
         o.SetText(C::Edit1, " *.txt");
       },
       'e',
       {"x", "-o", "-ppw", "-t\\logs\\err.txt", " *.txt"}},
      {"mask *.* with blanks",
       [](TOptionValues& o) { o.SetText(C::Edit1, "  *.*  "); },
       'e',
       {"e"}},
      {"empty mask", [](TOptionValues& o) { o.SetText(C::Edit1, ""); }, 'e', {"e"}},
      {"split size other than 1456000",
       [](TOptionValues& o) { o.SetText(C::SpinEdit1, "2000"); },
       's',
       {"s", "-@2000"}},
      {"split size out of range goes as typed",
       [](TOptionValues& o) { o.SetText(C::SpinEdit1, " 500 "); },
       's',
       {"s", "-@500"}},
      {"split size that is no number counts as the minimum",
       [](TOptionValues& o) { o.SetText(C::SpinEdit1, "1.5"); },
       's',
       {"s", "-@1.5"}},
      {"split size 1456000 with blanks",
       [](TOptionValues& o) { o.SetText(C::SpinEdit1, " 1456000"); },
       's',
       {"s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOptionValues options;
    c.set(options);
    TWords words;
    frontend::AddCommandWords(words, c.letter, options);
    // AddFileMask is called only for extraction, so the mask word is checked only in the 'e'
    // cases.
    if (c.letter == 'e') frontend::AddFileMask(words, options);
    EXPECT_EQ(words, c.words);
  }
}

// SplitSizeValue accepts blanks and a leading plus around an integer, then clamps the result into
// 1000..999999999. Numbers too large to parse saturate to the bound on their side. Text that is
// not a whole integer ("1.5", "12ab", empty) gives 1000.
TEST(FrontendOptionValuesTest, SplitSizeTextIsBroughtIntoRange) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"2000", 2000},
      {" +3000 ", 3000},
      {"500", 1000},
      {"-5", 1000},
      {"1000000000", 999999999},
      {"99999999999999999999999", 999999999},
      {"-99999999999999999999", 1000},
      {"1.5", 1000},
      {"", 1000},
      {"12ab", 1000},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(frontend::SplitSizeValue(text), value) << text;
  }
}

// The typed archive password is used only when the options hold none. Once CheckBox2 is ticked
// with its own text, the options' password wins. Each call appends one word instead of replacing
// what is there.
TEST(FrontendCommandWordsTest, APasswordTypedForTheArchiveGoesWhenOptionsHaveNone) {
  TOptionValues options;
  TWords words;
  frontend::AddPasswordWord(words, options, std::string("typed"));
  options.SetChecked(C::CheckBox2, true);
  options.SetText(C::Edit2, "option");
  frontend::AddPasswordWord(words, options, std::string("typed"));
  EXPECT_EQ(words, (TWords{"-ptyped", "-poption"}));
}

class FrontendPlacementTest : public FrontendOptionsTest {};

// ReadPlacement gets the window's current rectangle, whether its size is fixed, and the current
// pixels per inch (96 in every call). Any stored PixelsPerInch other than 96, or a right edge left
// of the left edge, makes normal empty. An unreadable edge takes the current one (top 20).
TEST_F(FrontendPlacementTest, StoredPlacementIsTakenOnlyWhenUsable) {
  const frontend::TRect current{10, 20, 556, 366};
  struct Case {
    const char* name;
    std::string section;
    bool fixedSize;
    std::optional<frontend::TRect> expected;
    frontend::TWindowState state = frontend::TWindowState::Normal;
  };
  const std::vector<Case> cases = {
      {"stored rectangle", "NormPos=100,110,700,510\n", false, frontend::TRect{100, 110, 700, 510}},
      {"blanks between the numbers", "PixelsPerInch=96\nNormPos=100 110 700 510\n", false,
       frontend::TRect{100, 110, 700, 510}},
      {"other pixels per inch", "PixelsPerInch=120\nNormPos=100,110,700,510\n", false,
       std::nullopt},
      {"right edge left of the left one", "NormPos=700,110,100,510\n", false, std::nullopt},
      {"unreadable edge keeps the window's own", "NormPos=100,top,700,510\n", false,
       frontend::TRect{100, 20, 700, 510}},
      {"only MinMaxPos keeps the current rectangle", "MinMaxPos=-1,-1,-1,-1\n", false, current},
      {"fixed size takes the corner only", "NormPos=100,110,700,510\n", true,
       frontend::TRect{100, 110, 646, 456}},
      {"no position stored", "ShowCmd=1\n", false, std::nullopt},
      {"maximised", "ShowCmd=3\n", false, std::nullopt, frontend::TWindowState::Maximized},
      {"minimised", "ShowCmd=7\n", false, std::nullopt, frontend::TWindowState::Minimized},
      {"unknown state is normal", "ShowCmd=4\n", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteNative("qvx32w.INI", "[TF_QVX]\n" + c.section);
    const auto placement = frontend::ReadPlacement(Section("TF_QVX"), current, c.fixedSize, 96);
    // The ASSERT stops the case before the dereference below if no placement came back.
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->normal, c.expected);
    EXPECT_EQ(placement->state, c.state);
  }
  // A stored FormVersion of -1 makes the whole read return nothing, even with a usable NormPos
  // beside it.
  WriteNative("qvx32w.INI", "[TF_QVX]\nFormVersion=-1\nNormPos=100,110,700,510\n");
  EXPECT_FALSE(frontend::ReadPlacement(Section("TF_QVX"), current, false, 96).has_value());
}

TEST_F(FrontendPlacementTest, WrittenPlacementReadsBack) {
  frontend::TSettingsSection section = Section("TF_QVX");
  // The writer puts out the full key set in a fixed order. The -1 corners of MinMaxPos show no
  // min/max position is stored, and reading the same section back gives the rectangle and state
  // that were written.
  frontend::WritePlacement(section, {40, 60, 640, 460}, frontend::TWindowState::Maximized, 96,
                           true);
  EXPECT_EQ(SettingsText(),
            "[TF_QVX]\nFormVersion=0\nFlags=0\nShowCmd=3\nPixelsPerInch=96\n"
            "MinMaxPos=-1,-1,-1,-1\nNormPos=40,60,640,460\nVisible=1\n");
  const auto placement = frontend::ReadPlacement(section, {}, false, 96);
  ASSERT_TRUE(placement.has_value());
  EXPECT_EQ(placement->normal, (frontend::TRect{40, 60, 640, 460}));
  EXPECT_EQ(placement->state, frontend::TWindowState::Maximized);
}

// ColumnZeroWidth is the outer width minus 35 and the three other column widths: 546-35-103-90-38
// = 280. A result below zero is clamped to 0, as the 200 case shows.
TEST(FrontendLayoutTest, RulesForPlacesAndCaptions) {
  // Column 0 takes up a change of the outer width; never below 0.
  EXPECT_EQ(frontend::ColumnZeroWidth(546, 103, 90, 38), 546 - 35 - 103 - 90 - 38);
  EXPECT_EQ(frontend::ColumnZeroWidth(646, 103, 90, 38),
            frontend::ColumnZeroWidth(546, 103, 90, 38) + 100);
  EXPECT_EQ(frontend::ColumnZeroWidth(200, 103, 90, 38), 0);
  // CentredIn centres a size in an area: (1024-546)/2 = 239 and (768-346)/2 = 211. In the second
  // check a 400-wide size centred on the 100..300 area spans 0..400, wider than the area itself.
  EXPECT_EQ(frontend::CentredIn({0, 0, 1024, 768}, frontend::kMainWindowSize),
            (frontend::TRect{239, 211, 785, 557}));
  EXPECT_EQ(frontend::CentredIn({100, 50, 300, 150}, {400, 100}),
            (frontend::TRect{0, 50, 400, 150}));
  EXPECT_EQ(frontend::MainCaption(""), "QVX32 Windows");
  EXPECT_EQ(frontend::MainCaption("arc"), "QVX32 Windows | arc");
}

TEST(FrontendLayoutTest, EveryControlFitsInItsWindow) {
  struct Case {
    const char* name;
    frontend::TControl control;
    frontend::TSize window;
  };
  const auto& add = frontend::kAddDialogControls;
  const auto& extract = frontend::kExtractDialogControls;
  const auto& about = frontend::kAboutBoxControls;
  const auto& options = frontend::kOptionsWindowControls;
  // Controls on the notebook's pages are checked against the notebook's own size, since their
  // places are measured inside it.
  const frontend::TSize notebookPage{options.TabbedNotebook1.place.width,
                                     options.TabbedNotebook1.place.height};
  const std::vector<Case> cases = {
      {"Add: name box", add.Edit1, frontend::kAddClientSize},
      {"Add: browse button", add.SpeedButton1, frontend::kAddClientSize},
      {"Add: list", add.ListBox1, frontend::kAddClientSize},
      {"Add: Cancel", add.Button3, frontend::kAddClientSize},
      {"Extract: directory box", extract.DE1, frontend::kExtractClientSize},
      {"Extract: Cancel", extract.Button2, frontend::kExtractClientSize},
      {"About: OK", about.Button1, frontend::kAboutClientSize},
      {"About: title", about.Label1, frontend::kAboutClientSize},
      {"Options: notebook", options.TabbedNotebook1, frontend::kOptionsClientSize},
      {"Options: default", options.Button2, frontend::kOptionsClientSize},
      {"Options: error log box", options.ErrorLogBox, notebookPage},
      {"Options: attributes box", options.AttributesBox, notebookPage},
      {"Options: refresh on the Add page", options.CheckBox5, notebookPage},
  };
  // Every place must start at or after 0 and end within the width and height of its container.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const frontend::TPlace& p = c.control.place;
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.width, c.window.width);
    EXPECT_LE(p.y + p.height, c.window.height);
  }
  // Buttons in one row do not overlap.
  EXPECT_LE(add.Button2.place.x + add.Button2.place.width, add.Button3.place.x);
  EXPECT_LE(options.Button1.place.x + options.Button1.place.width, options.Button2.place.x);
}

TEST(FrontendFileDialogsTest, FiltersAndExtensions) {
  using frontend::TFileDialog;
  const auto& open = frontend::FileDialogSpec(TFileDialog::OpenArchive);
  // Open Archive offers *.qvx first and starts on it, while Open Any File starts on the second
  // filter.
  ASSERT_EQ(open.filters.size(), 2u);
  EXPECT_EQ(open.filters[0].pattern, "*.qvx");
  EXPECT_EQ(open.filters[1].pattern, "*.*");
  EXPECT_EQ(open.initialFilter, 0);
  EXPECT_EQ(open.defaultExtension, "qvx");
  EXPECT_FALSE(open.mustExist) << "a typed name need not exist";
  EXPECT_EQ(frontend::FileDialogSpec(TFileDialog::OpenAnyFile).initialFilter, 1);
  const auto& save = frontend::FileDialogSpec(TFileDialog::SaveArchive);
  EXPECT_TRUE(save.save);
  ASSERT_EQ(save.filters.size(), 1u);
  // The save dialog does not ask before overwriting an existing file.
  EXPECT_FALSE(save.confirmOverwrite);
  EXPECT_EQ(save.defaultExtension, "qvx");
  const auto& add = frontend::FileDialogSpec(TFileDialog::AddFiles);
  EXPECT_TRUE(add.filters.empty());
  EXPECT_TRUE(add.multiSelect);
}

// AddDialogResult keeps the archive name exactly as given and puts each file on its own CR LF
// line, duplicates included. No files, or a name that is all blanks, gives an empty result.
TEST(FrontendDialogResultsTest, AddAndExtractDialogsHandBackTheirFields) {
  struct Case {
    const char* name;
    std::string archive;
    std::vector<std::string> files;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"name with blanks and a file twice", " arc ", {"/f/a", "/f/a"}, " arc \r\n/f/a\r\n/f/a\r\n"},
      {"no files", "arc", {}, ""},
      {"blank name", "  ", {"/f/a"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frontend::AddDialogResult(c.archive, c.files), c.result);
  }
  // The flag decides whether the directory is handed back or an empty text.
  EXPECT_EQ(frontend::ExtractDialogResult(true, "/any/where"), "/any/where");
  EXPECT_EQ(frontend::ExtractDialogResult(false, "/any/where"), "");
}

// An address gets a "MailTo:" prefix, while a web link is returned unchanged.
TEST(FrontendAboutBoxTest, OnlyAnAddressBecomesAMailLink) {
  EXPECT_EQ(frontend::MailLink("someone@example.org"), "MailTo:someone@example.org");
  EXPECT_EQ(frontend::MailLink("https://example.org"), "https://example.org");
}

}  // namespace
}  // namespace qvx::test
