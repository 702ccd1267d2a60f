/*
 * Creates the program's windows and runs the Qt event loop for the main one.
 */
#include "ui/QVX32W.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "frontend/WindowLayout.h"
#include "ui/QVXAbout.h"
#include "ui/QVXOptions1.h"
#include "ui/QVXW1.h"
#include "ui/QVXWMemo1.h"

namespace qvx::ui {

TProgramWindows::TProgramWindows()
    : F_QVX(std::make_unique<TF_QVX>()),
      F_Memo(std::make_unique<TF_Memo>()),
      F_Options(std::make_unique<TF_Options>()),
      F_About(std::make_unique<TF_About>()) {
  // Attach gives the main window the other three, so those must exist first, as the initializer
  // list ensures.
  F_QVX->Attach(*F_Memo, *F_Options, *F_About);
}

TProgramWindows::~TProgramWindows() = default;

bool DisplayAvailable() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// argc is taken by reference because QApplication needs it to stay valid for its whole lifetime.
int RunMainWindow(int& argc, char** argv, const std::optional<std::string>& archive) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(frontend::kApplicationTitle));
  QApplication::setWindowIcon(QIcon(ProgramIcon()));
  // The windows are made after the QApplication and destroyed before it, on return.
  TProgramWindows windows;
  windows.F_QVX->show();
  if (archive) windows.F_QVX->OpenArchive(QFile::decodeName(archive->c_str()));
  return QApplication::exec();
}

}  // namespace qvx::ui
