#pragma once
// A Qt window's section of the settings file: its placement, read and written through the
// toolkit-free rules of frontend/WindowPlacement.h, then its own keys through Section().

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/SettingsSection.h"
#include "frontend/WindowLayout.h"

namespace qvx::ui {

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

  // The window's section of the settings file, for its own keys.
  frontend::TSettingsSection& Section() { return section_; }

  // Reads the placement and applies it when the stored one is usable. False when the section is
  // to be ignored (FormVersion below 0).
  bool LoadPlacement();
  // Writes the placement keys; `visible` as the Visible key. Throws ESettingsNotWritten.
  void SavePlacement(bool visible);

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
  frontend::TSettingsSection section_;
  bool fixedSize_;
  std::optional<QRect> pendingOuter_;
  std::unique_ptr<QObject> watcher_;
};

}  // namespace qvx::ui
