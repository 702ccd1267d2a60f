/*
 * Builds the About box's mail link from the address label's text.
 */
#include "frontend/AboutBox.h"

namespace qvx::frontend {

std::string MailLink(const std::string& text) {
  return text.find('@') != std::string::npos ? "MailTo:" + text : text;
}

}  // namespace qvx::frontend
