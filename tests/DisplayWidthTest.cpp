// The terminal width of names, which lines up the columns of a listing.

#include <gtest/gtest.h>

#include <string>

#include "cli/DisplayWidth.h"

namespace qvx {
namespace {

// Each case gives the expected column count for a string of bytes, as the case label describes.
// Combining and joining characters add no column, and wide forms add two.
TEST(DisplayWidthTest, CountsColumnsNotBytes) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t width;
  };
  // A malformed sequence counts one column per byte rather than being dropped, so a broken name
  // still takes its room in a listing.
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII, one column a byte", "dir\\a b.txt", 11},
      {"precomposed accents", "caf\xC3\xA9 na\xC3\xAFve", 10},
      {"decomposed accent: the mark takes no column", "cafe\xCC\x81", 4},
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", 10},
      {"CJK ideographs take two columns", "\xE6\x97\xA5\xE6\x9C\xAC.txt", 8},
      {"full-width form", "\xEF\xBC\xA1", 2},
      {"four-byte emoji", "\xF0\x9F\x93\xA6", 2},
      {"zero-width joiner",
       "a\xE2\x80\x8D"
       "b",
       2},
      {"a stray continuation byte is one column", "a\x80z", 3},
      {"an invalid lead byte is one column", "\xFF\xFE", 2},
      {"a sequence cut short: each byte one column", "x\xE6\x97", 3},
      {"an overlong slash is not a slash but two bytes", "\xC0\xAF", 2},
      {"a surrogate's three bytes", "\xED\xA0\x80", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.what;
  }
}

// TailWithinWidth keeps the longest end of the text that fits the columns without splitting a
// character. A wide character that would overrun is left out whole, and a combining mark travels
// with the letter before it.
TEST(DisplayWidthTest, TailWithinWidthKeepsWholeCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    std::string tail;
  };
  const Case cases[] = {
      {"fits whole", "abc", 3, "abc"},
      {"ASCII cut from the front", "abcdef", 2, "ef"},
      {"no column left", "abc", 0, ""},
      {"Cyrillic cut between letters, not bytes", "\xD0\x9F\xD1\x80\xD0\xB8", 2,
       "\xD1\x80\xD0\xB8"},
      {"a wide character that does not fit is left out whole",
       "\xE6\x97\xA5"
       "ab",
       3, "ab"},
      {"a combining mark stays with its letter", "xe\xCC\x81", 1, "e\xCC\x81"},
      {"the mark of a letter left out goes with it", "e\xCC\x81x", 1, "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TailWithinWidth(c.text, c.columns), c.tail) << c.what;
  }
}

}  // namespace
}  // namespace qvx
