/*
 * Implements the messages window as a top-level widget holding one plain-text editor, behind the
 * MessagesWindow interface. Lines are appended, counted, read and replaced as the editor
 * document's text blocks. The noLines_ flag tells a cleared window from one holding a single empty
 * line, and LineCount, ReplaceLastLine and Lines all depend on it through LineCount.
 */
#include "ui/QVXWMemo1.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "frontend/WindowLayout.h"
#include "ui/FormStorage.h"
#include "ui/Text.h"

namespace qvx::ui {

TF_Memo::TF_Memo(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      Memo1(new QPlainTextEdit(this)) {
  setWindowTitle(QString::fromLatin1(frontend::kMessagesCaption));
  resize(frontend::kMessagesWindowSize.width, frontend::kMessagesWindowSize.height);
  CentreOnScreen(*this);
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(8);
  font.setStyleHint(QFont::Monospace);
  setFont(font);

  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Base, QColor::fromRgb(frontend::kMessagesBackgroundRgb));
  Memo1->setPalette(palette);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
}

void TF_Memo::Clear() {
  Memo1->clear();
  noLines_ = true;
}

void TF_Memo::Append(const std::string& line) {
  if (noLines_) {
    // The first line after Clear replaces the whole text, so it becomes the only block instead of
    // following an empty one.
    Memo1->setPlainText(ForDisplay(line));
    noLines_ = false;
  } else {
    Memo1->appendPlainText(ForDisplay(line));
  }
}

int TF_Memo::LineCount() const {
  // An empty document still has one block, so only the flag and emptiness together give 0. A new
  // window counts 1, a cleared window 0, and a cleared window after two Appends counts 2.
  return noLines_ && Memo1->document()->isEmpty() ? 0 : Memo1->document()->blockCount();
}

std::string TF_Memo::LastLine() const {
  return ToStdString(Memo1->document()->lastBlock().text());
}

void TF_Memo::ReplaceLastLine(const std::string& line) {
  if (LineCount() == 0) {
    Append(line);
    return;
  }
  // Selecting from the start to the end of the last block and inserting replaces only that block's
  // text, so earlier lines and the block count stay as they were.
  QTextCursor cursor(Memo1->document()->lastBlock());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(ForDisplay(line));
}

void TF_Memo::Show() {
  show();
  raise();
}

void TF_Memo::Hide() {
  hide();
}

QStringList TF_Memo::Lines() const {
  // The split gives one entry per block; a count of 0 gives an empty list rather than a list
  // holding one empty string.
  return LineCount() == 0 ? QStringList() : Memo1->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace qvx::ui
