#pragma once
// How many terminal columns a UTF-8 text takes, for lining up columns of names.

#include <cstddef>
#include <string_view>

namespace qvx {

// The columns the text takes on a terminal: one per code point, none for a combining mark or a
// zero-width character, two for a wide East Asian character. A byte that starts no well-formed
// UTF-8 sequence counts as one column, as a terminal shows it as one replacement sign. ASCII text
// takes as many columns as it has bytes.
std::size_t DisplayWidth(std::string_view text);

// The longest end of the text that takes at most that many columns and begins with a whole
// character.
std::string_view TailWithinWidth(std::string_view text, std::size_t columns);

}  // namespace qvx
