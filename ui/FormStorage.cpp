#include "ui/FormStorage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <array>
#include <stdexcept>

#include "platform/WindowsPath.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

constexpr const char* kSettingsName = "qvx32w.INI";

// Show states of the placement record.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

std::optional<int> DecimalInteger(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// The four numbers of a MinMaxPos or NormPos value, separated by commas or blanks; an unreadable
// or missing one is nothing.
std::array<std::optional<int>, 4> FourNumbers(const std::string& value) {
  static const QRegularExpression separators(QStringLiteral("[, ]+"));
  const QStringList parts = ToQString(value).split(separators, Qt::SkipEmptyParts);
  std::array<std::optional<int>, 4> numbers{};
  for (qsizetype i = 0; i < parts.size() && i < 4; ++i) {
    numbers[static_cast<std::size_t>(i)] = DecimalInteger(parts[i]);
  }
  return numbers;
}

int ScreenPixelsPerInch(const QWidget& form) {
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

}  // namespace

// Watches the window's events while a stored placement waits for the window manager's border.
class TFormStorage::FrameWatcher final : public QObject {
 public:
  explicit FrameWatcher(TFormStorage& storage) : storage_(storage) {}

 protected:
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
  return frame.isNull() ? std::nullopt : std::optional<QMargins>(frame);
}

std::string SettingsFileName() {
  return platform::UserConfigDirectory() + kSettingsName;
}

void CentreOnScreen(QWidget& form) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect frame = form.frameGeometry();
    form.move(screen->availableGeometry().center() - frame.center() + frame.topLeft());
  }
}

TErrorReporter MessageBoxReporter(QWidget* owner) {
  return [owner](const std::string& text) {
    QMessageBox::critical(owner, QStringLiteral("QVX32W"), ForDisplay(text));
  };
}

TFormStorage::TFormStorage(QWidget& form, std::string section, bool fixedSize)
    : form_(form), section_(std::move(section)), fixedSize_(fixedSize) {}

TFormStorage::~TFormStorage() = default;

QRect TFormStorage::OuterNormalRect() const {
  const QRect normal = form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
  return normal.marginsAdded(MeasureFrame(form_).value_or(QMargins()));
}

bool TFormStorage::PlaceOuter(const QRect& outer) {
  const std::optional<QMargins> frame = MeasureFrame(form_);
  const QRect client = outer.marginsRemoved(frame.value_or(QMargins()));
  form_.setGeometry(fixedSize_ ? QRect(client.topLeft(), form_.size()) : client);
  return frame.has_value();
}

void TFormStorage::PlacePending() {
  if (!pendingOuter_ || !MeasureFrame(form_)) return;
  const QRect outer = *pendingOuter_;
  pendingOuter_.reset();
  form_.removeEventFilter(watcher_.get());
  if (form_.windowState() == Qt::WindowNoState) PlaceOuter(outer);
}

std::optional<std::string> TFormStorage::Read(const char* key) const {
  return file_->Read(section_, key);
}

std::optional<int> TFormStorage::ReadInteger(const char* key) const {
  const auto value = Read(key);
  if (!value) return std::nullopt;
  return DecimalInteger(ToQString(*value)).value_or(0);
}

bool TFormStorage::LoadPlacement() {
  if (ReadInteger("FormVersion").value_or(0) < 0) return false;

  const auto minMaxPos = Read("MinMaxPos");
  const auto normPos = Read("NormPos");
  const auto pixelsPerInch = ReadInteger("PixelsPerInch");
  const QRect current = OuterNormalRect();
  const std::array<int, 4> currentEdges = {current.left(), current.top(),
                                           current.left() + current.width(),
                                           current.top() + current.height()};
  std::array<int, 4> edges = currentEdges;
  if (normPos) {
    const auto numbers = FourNumbers(*normPos);
    for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = numbers[i].value_or(currentEdges[i]);
  }
  const bool samePixels = !pixelsPerInch || *pixelsPerInch == ScreenPixelsPerInch(form_);
  if ((minMaxPos || normPos) && samePixels && edges[2] > edges[0]) {
    const QRect outer(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1));
    if (!PlaceOuter(outer)) {
      pendingOuter_ = outer;
      if (!watcher_) watcher_ = std::make_unique<FrameWatcher>(*this);
      form_.installEventFilter(watcher_.get());
    }
  }

  switch (ReadInteger("ShowCmd").value_or(kShowNormal)) {
    case 2:
    case 6:
    case 7:
      form_.setWindowState(Qt::WindowMinimized);
      break;
    case kShowMaximized:
      form_.setWindowState(Qt::WindowMaximized);
      break;
    default:
      form_.setWindowState(Qt::WindowNoState);
      break;
  }
  return true;
}

void TFormStorage::SavePlacement(bool visible) {
  const QRect normal = OuterNormalRect();
  int showCmd = kShowNormal;
  if (form_.isMinimized()) showCmd = kShowMinimized;
  if (form_.isMaximized()) showCmd = kShowMaximized;
  Write("FormVersion", "0");
  Write("Flags", "0");
  Write("ShowCmd", std::to_string(showCmd));
  Write("PixelsPerInch", std::to_string(ScreenPixelsPerInch(form_)));
  Write("MinMaxPos", "-1,-1,-1,-1");
  Write("NormPos", QStringLiteral("%1,%2,%3,%4")
                       .arg(normal.left())
                       .arg(normal.top())
                       .arg(normal.left() + normal.width())
                       .arg(normal.top() + normal.height())
                       .toStdString());
  Write("Visible", visible ? "1" : "0");
}

void TFormStorage::LoadChecked(const char* key, QAbstractButton& button) const {
  const auto value = Read(key);
  if (!value) return;
  if (platform::EqualsIgnoringAsciiCase(*value, "True")) {
    button.setChecked(true);
  } else if (platform::EqualsIgnoringAsciiCase(*value, "False")) {
    // An exclusive radio button refuses to be cleared; clear it on its own.
    const bool exclusive = button.autoExclusive();
    button.setAutoExclusive(false);
    button.setChecked(false);
    button.setAutoExclusive(exclusive);
  }
}

void TFormStorage::Write(const char* key, const std::string& value) {
  if (!file_->WriteString(section_, key, platform::TrimBlanks(value))) {
    throw std::runtime_error(std::string("Unable to write to ") + kSettingsName);
  }
}

void TFormStorage::WriteChecked(const char* key, const QAbstractButton& button) {
  Write(key, button.isChecked() ? "True" : "False");
}

}  // namespace qvx::ui
