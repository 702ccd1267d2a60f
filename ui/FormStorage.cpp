/*
 * Stores and restores a window's placement as its outer rectangle, border included, converting
 * between QRect and the frontend's TRect. LoadPlacement reads through frontend::ReadPlacement and
 * places the window. If the window manager has not framed the window yet, the rectangle waits in
 * pendingOuter_, and a FrameWatcher event filter calls PlacePending until the border can be
 * measured; the filter then removes itself. SavePlacement writes back the normal outer rectangle,
 * the state and the screen's pixels per inch.
 */
#include "ui/FormStorage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include "frontend/WindowPlacement.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

int ScreenPixelsPerInch(const QWidget& form) {
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  // Falls back to 96 pixels per inch when neither the window's screen nor a primary screen exists.
  return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

frontend::TRect ToRect(const QRect& rect) {
  // Right and bottom are left plus width and top plus height. For example, left 10 and width 100
  // give right 110, one more than QRect::right() would report.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const frontend::TRect& rect) {
  return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

// Watches the window's events while a stored placement waits for the window manager's border.
class TFormStorage::FrameWatcher final : public QObject {
 public:
  explicit FrameWatcher(TFormStorage& storage) : storage_(storage) {}

 protected:
  // Any of these events may come after framing. PlacePending ignores them while no border is
  // measurable, and the event is always passed on, never consumed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowActivate:
      case QEvent::UpdateRequest:
        storage_.PlacePending();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TFormStorage& storage_;
};

std::optional<QMargins> WindowManagerFrame(const QWidget& form) {
  const QWindow* window = form.windowHandle();
  if (window == nullptr) return std::nullopt;
  const QMargins frame = window->frameMargins();
  // A null margin counts as no frame yet, so an undecorated window is treated as unframed.
  return frame.isNull() ? std::nullopt : std::optional<QMargins>(frame);
}

void CentreOnScreen(QWidget& form) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect frame = form.frameGeometry();
    const frontend::TRect centred =
        frontend::CentredIn(ToRect(screen->availableGeometry()), {frame.width(), frame.height()});
    form.move(centred.left, centred.top);
  }
}

TErrorReporter MessageBoxReporter(QWidget* owner) {
  return [owner](const std::string& text) {
    QMessageBox::critical(owner, QString::fromLatin1(frontend::kApplicationTitle),
                          ForDisplay(text));
  };
}

TFormStorage::TFormStorage(QWidget& form, std::string section, bool fixedSize)
    : form_(form), section_(std::move(section)), fixedSize_(fixedSize) {}

TFormStorage::~TFormStorage() = default;

QRect TFormStorage::OuterNormalRect() const {
  const QRect normal = form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
  // With no known frame no margins are added, so the client rectangle is saved as if it were the
  // outer one.
  return normal.marginsAdded(MeasureFrame(form_).value_or(QMargins()));
}

bool TFormStorage::PlaceOuter(const QRect& outer) {
  const std::optional<QMargins> frame = MeasureFrame(form_);
  // Without a frame the outer rectangle is used as the client one; this is the guess that the
  // false result reports.
  const QRect client = outer.marginsRemoved(frame.value_or(QMargins()));
  form_.setGeometry(fixedSize_ ? QRect(client.topLeft(), form_.size()) : client);
  return frame.has_value();
}

void TFormStorage::PlacePending() {
  if (!pendingOuter_ || !MeasureFrame(form_)) return;
  const QRect outer = *pendingOuter_;
  // The pending rectangle is cleared and the filter unhooked before placing, so the Move and
  // Resize events raised by the placement do not place the window again.
  pendingOuter_.reset();
  form_.removeEventFilter(watcher_.get());
  // A window maximized or minimized in the meantime keeps that state, and the stored rectangle is
  // dropped.
  if (form_.windowState() == Qt::WindowNoState) PlaceOuter(outer);
}

bool TFormStorage::LoadPlacement() {
  const auto placement = frontend::ReadPlacement(section_, ToRect(OuterNormalRect()), fixedSize_,
                                                 ScreenPixelsPerInch(form_));
  if (!placement) return false;
  if (placement->normal) {
    const QRect outer = ToQRect(*placement->normal);
    // The window is placed at once by a guess even without a frame, then placed again once the
    // border is known.
    if (!PlaceOuter(outer)) {
      pendingOuter_ = outer;
      if (!watcher_) watcher_ = std::make_unique<FrameWatcher>(*this);
      form_.installEventFilter(watcher_.get());
    }
  }
  switch (placement->state) {
    case frontend::TWindowState::Minimized:
      form_.setWindowState(Qt::WindowMinimized);
      break;
    case frontend::TWindowState::Maximized:
      form_.setWindowState(Qt::WindowMaximized);
      break;
    case frontend::TWindowState::Normal:
      form_.setWindowState(Qt::WindowNoState);
      break;
  }
  return true;
}

void TFormStorage::SavePlacement(bool visible) {
  frontend::TWindowState state = frontend::TWindowState::Normal;
  if (form_.isMinimized()) state = frontend::TWindowState::Minimized;
  if (form_.isMaximized()) state = frontend::TWindowState::Maximized;
  frontend::WritePlacement(section_, ToRect(OuterNormalRect()), state, ScreenPixelsPerInch(form_),
                           visible);
}

}  // namespace qvx::ui
