#pragma once
// A window's section of the settings file: its placement keys, then its own keys. Reading never
// fails on a bad value; writing stops at the first key the file refuses, with an exception.

#include <QAbstractButton>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ProfileFile.h"

namespace qvx::ui {

// The settings file, qvx32w.INI in the user's configuration directory (Windows form).
std::string SettingsFileName();

// Places the window in the middle of the screen it is on.
void CentreOnScreen(QWidget& form);

// Shows the text of an error that ended an operation; the program goes on.
using TErrorReporter = std::function<void(const std::string& text)>;
TErrorReporter MessageBoxReporter(QWidget* owner);

// The border the window manager has put around a window; nothing while there is none yet (before
// the window manager has framed the window, or on a display without one).
using TFrameMeasure = std::function<std::optional<QMargins>(const QWidget& form)>;
std::optional<QMargins> WindowManagerFrame(const QWidget& form);

class TFormStorage {
 public:
  // `fixedSize`: the window keeps its own size and takes only a stored position.
  TFormStorage(QWidget& form, std::string section, bool fixedSize);
  ~TFormStorage();
  TFormStorage(const TFormStorage&) = delete;
  TFormStorage& operator=(const TFormStorage&) = delete;

  // The stored rectangle is the window's outer one, border included. A window loaded before the
  // window manager has framed it is placed again, once, as soon as its border is known.
  TFrameMeasure MeasureFrame = WindowManagerFrame;

  // Opens the settings file for one load or save.
  void Open() { file_.emplace(SettingsFileName()); }

  // Reads FormVersion and the placement, and applies the placement when the stored one is usable.
  // False when the section is to be ignored (FormVersion below 0).
  bool LoadPlacement();
  // Writes FormVersion and the placement keys; `visible` as the Visible key.
  void SavePlacement(bool visible);

  std::optional<std::string> Read(const char* key) const;
  // A check box or radio button from "True" or "False" in any letter case; other words leave it.
  // A radio button set to "True" clears the others of its group, one set to "False" only itself.
  void LoadChecked(const char* key, QAbstractButton& button) const;
  // An integer key: a value that is not a decimal integer counts as 0; nothing when missing.
  std::optional<int> ReadInteger(const char* key) const;

  // Throws std::runtime_error "Unable to write to qvx32w.INI" when the file refuses the key.
  void Write(const char* key, const std::string& value);
  void WriteChecked(const char* key, const QAbstractButton& button);

 private:
  class FrameWatcher;

  // The window's outer rectangle (border included) in its normal state.
  QRect OuterNormalRect() const;
  // Places the window so that its outer rectangle is `outer` (only its corner for a fixed size).
  // False when the border is not known yet and the window had to be placed by a guess.
  bool PlaceOuter(const QRect& outer);
  // Called by the watcher on the window's events while a placement waits for the border.
  void PlacePending();

  QWidget& form_;
  std::string section_;
  bool fixedSize_;
  std::optional<platform::ProfileFile> file_;
  std::optional<QRect> pendingOuter_;
  std::unique_ptr<QObject> watcher_;
};

}  // namespace qvx::ui
