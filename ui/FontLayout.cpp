#include "ui/FontLayout.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace qvx::ui {

namespace {

// No window grows beyond twice its made size.
constexpr double kLargestFactor = 2.0;
constexpr int kButtonPadding = 12;

// The size a control with a text needs for it; an empty size for other controls.
QSize NeededSize(const QWidget& control) {
  if (qobject_cast<const QLabel*>(&control) != nullptr) return control.sizeHint();
  if (qobject_cast<const QCheckBox*>(&control) != nullptr ||
      qobject_cast<const QRadioButton*>(&control) != nullptr) {
    return control.sizeHint();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    const QFontMetrics metrics(button->font());
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return {metrics.horizontalAdvance(text) + kButtonPadding, metrics.height() + 4};
  }
  return {};
}

// Children placed by hand at every depth: those of the window, of its group boxes and of its
// notebook pages, not the parts inside a composite control, which places them itself.
QList<QWidget*> PlacedControls(QWidget& form) {
  QList<QWidget*> placed;
  for (QWidget* child : form.findChildren<QWidget*>()) {
    const QWidget* parent = child->parentWidget();
    if (child->isWindow() || parent == nullptr || parent->layout() != nullptr) continue;
    const QByteArray kind = parent->metaObject()->className();
    if (parent != &form && kind != "QWidget" && kind != "QGroupBox") continue;
    placed.push_back(child);
  }
  return placed;
}

}  // namespace

void FitToFont(QWidget& form) {
  const QList<QWidget*> placed = PlacedControls(form);
  double factorX = 1.0;
  double factorY = 1.0;
  for (const QWidget* control : placed) {
    const QSize needed = NeededSize(*control);
    if (needed.isEmpty() || control->width() <= 0 || control->height() <= 0) continue;
    factorX = std::max(factorX, double(needed.width()) / control->width());
    factorY = std::max(factorY, double(needed.height()) / control->height());
    // A control of the window itself must end inside it.
    if (control->parentWidget() == &form) {
      const QRect wanted(control->pos(), needed.expandedTo(control->size()));
      factorX = std::max(factorX, double(wanted.right() + 1) / form.width());
    }
  }
  factorX = std::min(factorX, kLargestFactor);
  factorY = std::min(factorY, kLargestFactor);
  if (factorX == 1.0 && factorY == 1.0) return;
  auto scaled = [factorX, factorY](const QRect& r) {
    return QRect(int(std::lround(r.x() * factorX)), int(std::lround(r.y() * factorY)),
                 int(std::lround(r.width() * factorX)), int(std::lround(r.height() * factorY)));
  };
  for (QWidget* control : placed) control->setGeometry(scaled(control->geometry()));
  const QSize client = scaled(QRect(QPoint(), form.size())).size();
  form.setFixedSize(client);
}

}  // namespace qvx::ui
