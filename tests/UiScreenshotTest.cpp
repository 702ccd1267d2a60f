// Pictures of the main window listing an archive and of the Options window, for a reviewer and
// for the README. They are saved into $QVX_SCREENSHOT_DIR, else into the working directory.

#include <QPixmap>
#include <cstdlib>

#include "tests/UiTest.h"

namespace qvx::test {
namespace {

class UiScreenshotTest : public UiTest {
 protected:
  static QString Target(const char* name) {
    const char* directory = std::getenv("QVX_SCREENSHOT_DIR");
    return QString::fromUtf8(directory != nullptr && *directory != '\0' ? directory : ".") + "/" +
           name;
  }
  static void Save(QWidget& window, const char* name) {
    QApplication::processEvents();  // lets the layouts take the last texts
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(Target(name), "PNG"));
  }
};

TEST_F(UiScreenshotTest, MainWindowListingAnArchive) {
  WriteNative("docs/README.md", std::string(4000, 'r'));
  WriteNative("docs/notes.txt", MakeBytes(2500, 5, true));
  WriteNative("docs/photo.raw", MakeBytes(6000, 9));
  addAnswer = NativePath("example.qvx") + "\r\n" + NativePath("docs/README.md") + "\r\n" +
              NativePath("docs/notes.txt") + "\r\n" + NativePath("docs/photo.raw") + "\r\n";
  Main().Addtoarchive1Click();
  ASSERT_EQ(GridRows().size(), 3u);
  Save(Main(), "qvx32w-main.png");
}

TEST_F(UiScreenshotTest, OptionsWindow) {
  Main().Options1Click();
  Options().TabbedNotebook1->setCurrentIndex(1);
  Save(Options(), "qvx32w-options.png");
}

}  // namespace
}  // namespace qvx::test
