#include "cli/DisplayWidth.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qvx {

namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Combining marks and zero-width characters: they take no column of their own.
constexpr std::array<CodePointRange, 12> kZeroWidth = {{
    {0x0300, 0x036F},  // combining diacritical marks (a decomposed accent)
    {0x0483, 0x0489},  // Cyrillic combining marks
    {0x0591, 0x05BD},  // Hebrew points
    {0x0610, 0x061A},  // Arabic marks
    {0x064B, 0x065F},
    {0x1AB0, 0x1AFF},  // combining marks, extended and supplement
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},  // zero-width space, joiners and direction marks
    {0x20D0, 0x20FF},  // combining marks for symbols
    {0xFE00, 0xFE0F},  // variation selectors
    {0xFE20, 0xFE2F},  // combining half marks
    {0xE0100, 0xE01EF},
}};

// Wide East Asian characters and emoji: two columns each.
constexpr std::array<CodePointRange, 15> kDoubleWidth = {{
    {0x1100, 0x115F},  // Hangul leading consonants
    {0x2E80, 0x303E},  // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},  // kana, bopomofo, CJK compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD},  // CJK extensions B onward
    {0x30000, 0x3FFFD},
}};

template <std::size_t N>
bool InRanges(const std::array<CodePointRange, N>& ranges, char32_t codePoint) {
  return std::any_of(ranges.begin(), ranges.end(), [codePoint](const CodePointRange& range) {
    return codePoint >= range.first && codePoint <= range.last;
  });
}

struct DecodedCodePoint {
  char32_t value;
  std::size_t length;
};

// The code point of the well-formed UTF-8 sequence that starts the text, or nothing.
std::optional<DecodedCodePoint> DecodeFirst(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 0;
  char32_t value = 0;
  char32_t lowest = 0;  // the smallest value this length may encode; below it is overlong
  if (lead < 0x80) return DecodedCodePoint{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t at = 1; at < length; ++at) {
    const auto next = static_cast<unsigned char>(text[at]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < lowest || value > 0x10FFFF || surrogate) return std::nullopt;
  return DecodedCodePoint{value, length};
}

// The bytes and the columns of the code point that starts the (non-empty) text.
struct Glyph {
  std::size_t length;
  std::size_t width;
};
Glyph FirstGlyph(std::string_view text) {
  const std::optional<DecodedCodePoint> decoded = DecodeFirst(text);
  if (!decoded) return {1, 1};
  if (InRanges(kDoubleWidth, decoded->value)) return {decoded->length, 2};
  if (InRanges(kZeroWidth, decoded->value)) return {decoded->length, 0};
  return {decoded->length, 1};
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const Glyph glyph = FirstGlyph(text);
    width += glyph.width;
    text.remove_prefix(glyph.length);
  }
  return width;
}

std::string_view TailWithinWidth(std::string_view text, std::size_t columns) {
  std::size_t width = DisplayWidth(text);
  bool cut = false;
  while (width > columns) {
    const Glyph glyph = FirstGlyph(text);
    width -= glyph.width;
    text.remove_prefix(glyph.length);
    cut = true;
  }
  // The marks of a letter that was left out go with it.
  while (cut && !text.empty() && FirstGlyph(text).width == 0) {
    text.remove_prefix(FirstGlyph(text).length);
  }
  return text;
}

}  // namespace qvx
