#include "ui/QVXAbout.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "frontend/AboutBox.h"
#include "frontend/WindowLayout.h"
#include "ui/FontLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

namespace {

template <typename Control>
Control* Place(Control* control, int x, int y) {
  control->move(x, y);
  control->adjustSize();
  return control;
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
  OpenLink = [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); };

  Image1 = new QLabel(this);
  Image1->setGeometry(4, 4, 41, 53);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(ProgramIcon());

  Label1 = new QLabel(QString::fromLatin1(frontend::kAboutTitle), this);
  QFont title(QStringLiteral("Arial"));
  title.setPointSize(10);
  title.setBold(true);
  Label1->setFont(title);
  Label1->setGeometry(56, 4, 115, 16);
  Label5 = Place(new QLabel(QString::fromLatin1(frontend::kAboutVersion), this), 64, 24);
  Label2 = Place(new QLabel(QString::fromLatin1(frontend::kAboutAuthor), this), 68, 44);
  Label3 = Place(new QLabel(QString::fromLatin1(frontend::kAboutMailLabel), this), 16, 64);
  Label4 = new QLabel(QString::fromLatin1(frontend::kAboutMailAddress), this);
  QFont link = font;
  link.setUnderline(true);
  Label4->setFont(link);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));  // navy
  Label4->setPalette(palette);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->installEventFilter(this);
  Place(Label4, 56, 64);

  Button1 = new QPushButton(QStringLiteral("&OK"), this);
  Button1->setGeometry(60, 88, 75, 21);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);
  FitToFont(*this);
  CentreOnScreen(*this);
}

bool TF_About::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
    Label4Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TF_About::Label4Click() {
  OpenLink(ToQString(frontend::MailLink(ToStdString(Label4->text()))));
}

}  // namespace qvx::ui
