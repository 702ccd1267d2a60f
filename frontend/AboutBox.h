#pragma once
// The About box's texts and its mail link. A front end shows these labels and, when the address
// label is clicked, hands MailLink of its text to the system shell's "Open" verb.

#include <string>

namespace qvx::frontend {

inline constexpr const char* kAboutTitle = "QVX32W   (QVX32) ";
inline constexpr const char* kAboutVersion = "version 8.10.2001";
inline constexpr const char* kAboutAuthor = "the QVX32W authors";
inline constexpr const char* kAboutMailLabel = "mailto:";
inline constexpr const char* kAboutMailAddress = "qvx32w@example.org";

// The link for the label's text: "MailTo:" in front of a text holding "@", any other text as it
// is.
std::string MailLink(const std::string& text);

}  // namespace qvx::frontend
