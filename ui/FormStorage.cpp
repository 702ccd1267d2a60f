#include "ui/FormStorage.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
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

// The window's outer rectangle (frame included) in its normal state.
QRect OuterNormalRect(const QWidget& form) {
  const QRect normal = form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry();
  const QRect frame = form.frameGeometry();
  const QRect client = form.geometry();
  return normal.adjusted(frame.left() - client.left(), frame.top() - client.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
}

}  // namespace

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
  const QRect current = OuterNormalRect(form_);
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
    form_.move(edges[0], edges[1]);
    if (!fixedSize_) {
      const QSize frame = form_.frameGeometry().size() - form_.geometry().size();
      form_.resize(edges[2] - edges[0] - frame.width(), edges[3] - edges[1] - frame.height());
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
  const QRect normal = OuterNormalRect(form_);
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
