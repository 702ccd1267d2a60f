/*
 * Builds the About box from the frontend's control table, placing each control and then growing
 * the dialog with FitToFont and centring it. Label4 acts as a link: an event filter turns a mouse
 * release on it into Label4Click. Label4Click makes a mail link from the label's text and hands it
 * to OpenLink. ProgramIcon draws the icon used here and as the application's window icon.
 */
#include "ui/QVXAbout.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "frontend/AboutBox.h"
#include "frontend/FormControls.h"
#include "frontend/WindowLayout.h"
#include "ui/FontLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

// A control at its place; one without a size is fitted to its text.
template <typename Control>
Control* Place(Control* control, const frontend::TControl& layout) {
  const frontend::TPlace& p = layout.place;
  // A zero width and height mark a control sized by its text; adjustSize applies its size hint
  // after the move.
  if (p.width == 0 && p.height == 0) {
    control->move(p.x, p.y);
    control->adjustSize();
  } else {
    control->setGeometry(p.x, p.y, p.width, p.height);
  }
  return control;
}

QLabel* Label(const frontend::TControl& layout, QWidget* parent) {
  return new QLabel(QString::fromLatin1(layout.caption), parent);
}

}  // namespace

QPixmap ProgramIcon() {
  QPixmap icon(32, 32);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  // A closed box seen from the front, a band round it and a clasp: the archive.
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(QColor(0xC0, 0x80, 0x00));
  painter.drawRect(3, 10, 25, 19);
  painter.setBrush(QColor(0xFF, 0xFF, 0x00));
  painter.drawPolygon(QPolygon({QPoint(3, 10), QPoint(8, 3), QPoint(31, 3), QPoint(28, 10)}));
  painter.setBrush(QColor(0x80, 0x00, 0x00));
  painter.drawPolygon(QPolygon({QPoint(28, 10), QPoint(31, 3), QPoint(31, 23), QPoint(28, 29)}));
  painter.setBrush(QColor(0x00, 0x00, 0x80));
  painter.drawRect(13, 10, 5, 19);
  painter.setBrush(QColor(0xC0, 0xC0, 0xC0));
  painter.drawRect(11, 16, 9, 6);
  return icon;
}

TF_About::TF_About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromLatin1(frontend::kAboutCaption));
  setFixedSize(frontend::kAboutClientSize.width, frontend::kAboutClientSize.height);
  CentreOnScreen(*this);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  // OpenLink is a public member, so the link action can be replaced after construction.
  OpenLink = [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); };

  const frontend::TAboutBoxControls& c = frontend::kAboutBoxControls;
  Image1 = Place(new QLabel(this), c.Image1);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(ProgramIcon());

  Label1 = Label(c.Label1, this);
  QFont title(QStringLiteral("Arial"));
  title.setPointSize(10);
  title.setBold(true);
  Label1->setFont(title);
  // Label1 is placed after its bold font is set, so that a text-sized place measures the title
  // font.
  Place(Label1, c.Label1);
  Label5 = Place(Label(c.Label5, this), c.Label5);
  Label2 = Place(Label(c.Label2, this), c.Label2);
  Label3 = Place(Label(c.Label3, this), c.Label3);
  Label4 = Label(c.Label4, this);
  QFont link = font;
  link.setUnderline(true);
  Label4->setFont(link);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));  // navy
  Label4->setPalette(palette);
  Label4->setCursor(Qt::PointingHandCursor);
  // The dialog filters Label4's events, so releases on the plain label reach Label4Click.
  Label4->installEventFilter(this);
  Place(Label4, c.Label4);

  Button1 = Place(new QPushButton(QString::fromLatin1(c.Button1.caption), this), c.Button1);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);
  FitToFont(*this);
  // The dialog is centred again because FitToFont may have grown its fixed size since the first
  // centring.
  CentreOnScreen(*this);
}

bool TF_About::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
    Label4Click();
    // Returning true consumes the release, so the label does no further handling of it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TF_About::Label4Click() {
  OpenLink(ToQString(frontend::MailLink(ToStdString(Label4->text()))));
}

}  // namespace qvx::ui
