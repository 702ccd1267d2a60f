/*
 * Replaces the in-memory window's last line, or appends one when it holds none.
 */
#include "engine/MessagesWindow.h"

namespace qvx {

void InMemoryMessagesWindow::ReplaceLastLine(const std::string& line) {
  if (lines_.empty()) {
    lines_.push_back(line);
  } else {
    lines_.back() = line;
  }
}

}  // namespace qvx
