// The Options window: the command words built from its controls, the "default" button, and its
// section of the settings file together with the main window's.

#include <QLineEdit>
#include <QScreen>
#include <filesystem>
#include <functional>

#include "tests/UiTest.h"

namespace qvx::test {
namespace {

using Words = std::vector<std::string>;

// One table row: a label for SCOPED_TRACE, a setter run on the Options window after it is reset,
// the command letter to build for, and the words expected after the leading empty entry.
struct WordsCase {
  const char* name;
  std::function<void(ui::TF_Options&)> set;
  char letter;
  Words words;  // after the empty item 0
};

class UiOptionsTest : public UiTest {
 protected:
  // Seeds the list with one empty entry so that slicing from item 1 returns only what this call
  // added. For 'e' the file mask is appended as well, so extract cases also check the mask word.
  Words BuildWords(char letter) {
    Main().ParamList() = {""};
    Main().AddCommandWords(letter);
    if (letter == 'e') Main().AddFileMask();
    return Words(Main().ParamList().begin() + 1, Main().ParamList().end());
  }
};

TEST_F(UiOptionsTest, CommandWordsFollowTheControls) {
  // Split sizes are read from the spin box's text, so a typed value the box has not yet clamped
  // still becomes a word. The built-in size 1456000 adds no word, however it was entered.
  const std::vector<WordsCase> cases = {
      {"built-in add", [](ui::TF_Options&) {}, 'a', {"b"}},
      {"built-in extract", [](ui::TF_Options&) {}, 'e', {"e"}},
      {"built-in split", [](ui::TF_Options&) {}, 's', {"s"}},
      {"no words for other letters", [](ui::TF_Options&) {}, 'm', {}},
      {"every add switch in order",
       [](ui::TF_Options& o) {
         o.RadioButton3->setChecked(true);
         o.RadioButton5->setChecked(true);
         o.CheckBox2->setChecked(true);
         // The blanks are trimmed away, so this gives "-ppw".
         o.Edit2->setText("  pw  ");
         o.CheckBox6->setChecked(true);
         o.CheckBox7->setChecked(true);
         o.CheckBox8->setChecked(true);
         o.CheckBox5->setChecked(true);
       },
       'a',
       {"a", "-m", "-ppw", "-h", "-s", "-r", "-o"}},
      {"fastest", [](ui::TF_Options& o) { o.RadioButton7->setChecked(true); }, 'a', {"b", "-f"}},
      {"empty password with the box ticked",
       [](ui::TF_Options& o) {
         // With the box ticked and a password of only blanks, the word is "-p" alone. A typed
         // password with the box unticked adds nothing.
         o.CheckBox2->setChecked(true);
         o.Edit2->setText("   ");
       },
       'e',
       {"e", "-p"}},
      {"password typed but not ticked",
       [](ui::TF_Options& o) { o.Edit2->setText("pw"); },
       'e',
       {"e"}},
      {"every extract switch in order, mask as typed",
       [](ui::TF_Options& o) {
         o.RadioButton2->setChecked(true);
         o.CheckBox1->setChecked(true);
         o.CheckBox2->setChecked(true);
         o.Edit2->setText("pw");
         o.CheckBox3->setChecked(true);
         // The log name is trimmed into "-t\logs\err.txt", but the mask word keeps its leading
         // blank exactly as typed.
         o.Edit3->setText(" \\logs\\err.txt ");
         o.Edit1->setText(" *.txt");
       },
       'e',
       {"x", "-o", "-ppw", "-t\\logs\\err.txt", " *.txt"}},
      {"mask *.* with blanks", [](ui::TF_Options& o) { o.Edit1->setText("  *.*  "); }, 'e', {"e"}},
      {"empty mask", [](ui::TF_Options& o) { o.Edit1->setText(""); }, 'e', {"e"}},
      {"split size other than 1456000",
       [](ui::TF_Options& o) { o.SpinEdit1->setValue(2000); },
       's',
       {"s", "-@2000"}},
      {"split size typed out of range stays as typed until the focus leaves",
       [](ui::TF_Options& o) { o.SpinEdit1->findChild<QLineEdit*>()->setText("500"); },
       's',
       {"s", "-@500"}},
      {"split size typed as 1456000",
       [](ui::TF_Options& o) { o.SpinEdit1->findChild<QLineEdit*>()->setText("1456000"); },
       's',
       {"s"}},
  };
  // Button2Click restores the defaults but keeps the password, so Edit2 is cleared here too.
  // Otherwise a password from an earlier case would leak into later rows.
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options().Button2Click();
    Options().Edit2->clear();
    c.set(Options());
    EXPECT_EQ(BuildWords(c.letter), c.words);
  }
}

// The default button puts the three radio groups back on buttons 1, 4 and 6, the mask back to
// "*.*", the split size to 1456000 and the notebook to page 0. It leaves Edit2 and Edit3
// untouched.
TEST_F(UiOptionsTest, DefaultButtonResetsAllButThePasswordAndLogName) {
  Options().RadioButton2->setChecked(true);
  Options().RadioButton3->setChecked(true);
  Options().RadioButton7->setChecked(true);
  Options().CheckBox2->setChecked(true);
  Options().Edit2->setText("secret");
  Options().Edit3->setText("log.txt");
  Options().Edit1->setText("*.c");
  Options().SpinEdit1->setValue(5000);
  Options().TabbedNotebook1->setCurrentIndex(3);
  Options().Button2Click();
  EXPECT_TRUE(Options().RadioButton1->isChecked());
  EXPECT_TRUE(Options().RadioButton4->isChecked());
  EXPECT_TRUE(Options().RadioButton6->isChecked());
  EXPECT_FALSE(Options().CheckBox2->isChecked());
  EXPECT_EQ(Options().Edit2->text(), "secret");
  EXPECT_EQ(Options().Edit3->text(), "log.txt");
  EXPECT_EQ(Options().Edit1->text(), "*.*");
  EXPECT_EQ(Options().SpinEdit1->value(), 1456000);
  EXPECT_EQ(Options().TabbedNotebook1->currentIndex(), 0);
}

TEST_F(UiOptionsTest, BothSectionsRoundTrip) {
  Main().Options1Click();
  Options().RadioButton2->setChecked(true);
  Options().RadioButton3->setChecked(true);
  Options().RadioButton5->setChecked(true);
  Options().CheckBox5->setChecked(true);
  Options().CheckBox8->setChecked(true);
  Options().Edit1->setText(" *.txt ");
  Options().SpinEdit1->setValue(3000);
  Options().TabbedNotebook1->setCurrentIndex(2);
  Options().move(40, 50);
  // The frame rectangle is captured after the move, because the stored NormPos is compared against
  // the frame, not the client area.
  const QRect options = Options().frameGeometry();
  // Button1Click hides the window, so the section written at the end of the run records Visible=0.
  Options().Button1Click();
  EXPECT_FALSE(Options().isVisible());
  Main().setGeometry(10, 20, 600, 400);
  const QRect main = Main().frameGeometry();
  // NewRun ends the program and starts it again, so the settings file checked below is the one
  // written at shutdown.
  NewRun();
  // Builds the expected NormPos line as left, top, right, bottom, with right = left + width. The
  // explicit sum is needed because QRect::right() is one less. Example: QRect(40,50,300,200) gives
  // "NormPos=40,50,340,250".
  const auto normPos = [](const QRect& r) {
    return "NormPos=" + std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.left() + r.width()) + "," + std::to_string(r.top() + r.height()) + "\n";
  };

  const std::string text = SettingsText();
  EXPECT_NE(text.find("[TF_Options]\nFormVersion=0\nFlags=0\nShowCmd=1\n"), std::string::npos);
  // The mask is stored trimmed ("*.txt" from " *.txt "). Edit3 was never changed, so its built-in
  // name QVX_ERR.txt is written.
  EXPECT_NE(text.find(normPos(options) + "Visible=0\nEdit1_Text=*.txt\n"
                                         "Edit3_Text=QVX_ERR.txt\nCheckBox1_Checked=False\n"),
            std::string::npos);
  EXPECT_NE(text.find("RadioButton7_Checked=False\nSpinEdit1_Value=3000\n"
                      "TabbedNotebook1_PageIndex=2\nCheckBox5_Checked=True\n"),
            std::string::npos);
  EXPECT_NE(text.find("[TF_QVX]\nFormVersion=0\n"), std::string::npos);
  EXPECT_NE(text.find(normPos(main) + "Visible=0\nOpenDialog1_InitialDir="), std::string::npos);

  // The new run builds from the built-in values until the Options window has been shown.
  Main().ParamList() = {""};
  // Until Options1Click loads the section, word building uses the built-in controls, so 'a' still
  // gives "b".
  Main().AddCommandWords('a');
  EXPECT_EQ(Main().ParamList(), (Words{"", "b"}));
  EXPECT_EQ(Main().frameGeometry(), main);

  Main().Options1Click();
  EXPECT_TRUE(Options().RadioButton2->isChecked());
  EXPECT_EQ(Options().Edit1->text(), "*.txt");
  EXPECT_EQ(Options().SpinEdit1->value(), 3000);
  EXPECT_EQ(Options().TabbedNotebook1->currentIndex(), 2);
  EXPECT_EQ(Options().frameGeometry(), options);
  Main().ParamList() = {""};
  Main().AddCommandWords('a');
  // The reloaded switches give "a", "-m", "-r" and "-o", matching the same controls in the add
  // case of the first test.
  EXPECT_EQ(Main().ParamList(), (Words{"", "a", "-m", "-r", "-o"}));

  // The program ends with the Options window shown: its section is written then.
  Options().CheckBox6->setChecked(true);
  // Closing the main window while Options is still shown writes the Options section again, this
  // time with the tick made after reloading.
  Main().close();
  EXPECT_NE(SettingsText().find("CheckBox6_Checked=True"), std::string::npos);
}

// Values are trimmed and compared without case, so " true " ticks CheckBox1. "yes" is not read as
// true or false, so it changes nothing. A split size below the spin box's minimum is raised to
// 1000. An out-of-range page index is ignored, so page 1 stays.
TEST_F(UiOptionsTest, ReadingRulesForOddValues) {
  WriteNative("config/qvx32w.INI",
              "[TF_Options]\n"
              "CheckBox1_Checked= true \n"
              "CheckBox8_Checked=yes\n"
              "RadioButton1_Checked=False\nRadioButton2_Checked=false\n"
              "RadioButton3_Checked=TRUE\nRadioButton4_Checked=False\n"
              "RadioButton5_Checked=False\nRadioButton6_Checked=False\nRadioButton7_Checked=False\n"
              "SpinEdit1_Value=500\n"
              "TabbedNotebook1_PageIndex=7\n");
  Options().CheckBox8->setChecked(true);
  Options().TabbedNotebook1->setCurrentIndex(1);
  Main().Options1Click();
  EXPECT_TRUE(Options().CheckBox1->isChecked());
  EXPECT_TRUE(Options().CheckBox8->isChecked());  // "yes" leaves it as it was
  EXPECT_EQ(Options().SpinEdit1->value(), 1000);
  EXPECT_EQ(Options().TabbedNotebook1->currentIndex(), 1);
  // A group stored all "False" has no button selected: the unselected case's words.
  EXPECT_FALSE(Options().RadioButton1->isChecked());
  EXPECT_FALSE(Options().RadioButton2->isChecked());
  Main().ParamList() = {""};
  Main().AddCommandWords('e');
  Main().AddCommandWords('a');
  // Both calls append to the same list in call order: the extract words "x" and "-o", then the add
  // words "a" and "-r".
  EXPECT_EQ(Main().ParamList(), (Words{"", "x", "-o", "a", "-r"}));
  Options().close();

  WriteNative("config/qvx32w.INI", "[TF_Options]\nSpinEdit1_Value=many\n");
  Main().Options1Click();
  // "many" reads as 0, which the spin box then raises to its minimum of 1000.
  EXPECT_EQ(Options().SpinEdit1->value(), 1000);  // not a number counts as 0
  Options().close();

  // A negative FormVersion makes the whole section ignored, so Edit1 stays at its built-in "*.*".
  WriteNative("config/qvx32w.INI", "[TF_Options]\nFormVersion=-1\nEdit1_Text=ignored\n");
  Main().Options1Click();
  EXPECT_EQ(Options().Edit1->text(), "*.*");
}

TEST_F(UiOptionsTest, StoredPlacementIsTakenOnlyWhenUsable) {
  Main().close();
  std::filesystem::remove(NativePath("config/qvx32w.INI"));
  NewRun();
  const QRect built = Main().frameGeometry();  // no settings: 546 x 346, centred
  // The rounded logical DPI is written as PixelsPerInch so the stored value matches the current
  // screen exactly.
  const int dpi = qRound(Main().screen()->logicalDotsPerInch());
  struct Case {
    const char* name;
    std::string section;
    QRect expected;
  };
  // Edges may be separated by blanks or commas, and width and height are right minus left and
  // bottom minus top. A reversed rectangle, a different PixelsPerInch, a negative FormVersion or a
  // missing NormPos all keep the built placement. An unreadable edge keeps only that one value
  // from the built window.
  const std::vector<Case> cases = {
      {"stored rectangle", "NormPos=100,110,700,510\n", QRect(100, 110, 600, 400)},
      {"same pixels per inch",
       "PixelsPerInch=" + std::to_string(dpi) + "\nNormPos=100 110 700 510\n",
       QRect(100, 110, 600, 400)},
      {"other pixels per inch", "PixelsPerInch=1\nNormPos=100,110,700,510\n", built},
      {"right edge left of the left one", "NormPos=700,110,100,510\n", built},
      {"unreadable edge keeps the window's own", "NormPos=100,top,700,510\n",
       QRect(100, built.top(), 600, 510 - built.top())},
      {"layout version below 0", "FormVersion=-1\nNormPos=100,110,700,510\n", built},
      {"no position stored", "ShowCmd=1\n", built},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is closed before writing, because closing saves settings and would overwrite the
    // section written next.
    Main().close();
    WriteNative("config/qvx32w.INI", "[TF_QVX]\n" + c.section);
    NewRun();
    EXPECT_EQ(Main().frameGeometry(), c.expected);
  }
}

TEST_F(UiOptionsTest, ARunThatNeverShowsOptionsLeavesItsSectionAlone) {
  const std::string stored =
      "[TF_Options]\nRadioButton3_Checked=True\nRadioButton4_Checked=False\nOdd line\n";
  WriteNative("config/qvx32w.INI", stored);
  Main().ParamList() = {""};
  Main().AddCommandWords('a');
  EXPECT_EQ(Main().ParamList(), (Words{"", "b"}));
  Main().close();
  const std::string text = SettingsText();
  // The stored section comes back byte for byte, including the line that is not key=value. The
  // main window's section is still written after it.
  EXPECT_EQ(text.substr(0, stored.size()), stored);
  EXPECT_NE(text.find("[TF_QVX]"), std::string::npos);
}

TEST_F(UiOptionsTest, AFileThatCannotBeWrittenIsReported) {
  // A plain file named "config" stands where the settings directory should be, so the write fails.
  WriteNative("config", "not a directory");
  Main().Options1Click();
  Options().close();
  // The failure is reported once, by file name, and the Options window still closes.
  EXPECT_EQ(shownErrors, std::vector<std::string>{"Unable to write to qvx32w.INI"});
  EXPECT_FALSE(Options().isVisible());
}

}  // namespace
}  // namespace qvx::test
