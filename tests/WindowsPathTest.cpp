#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/DirectorySearch.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {
namespace {

struct SplitCase {
  const char* path;
  bool hasDrive;
  const char* withoutDrive;
  const char* directory;
  const char* name;
  const char* extension;
};

TEST(PathTest, SplitsWindowsFormText) {
  const SplitCase cases[] = {
      {"C:\\a\\b.txt", true, "\\a\\b.txt", "C:\\a\\", "b.txt", ".txt"},
      {"C:b.txt", true, "b.txt", "C:", "b.txt", ".txt"},
      {"C:", true, "", "C:", "", ""},
      {"z:\\", true, "\\", "z:\\", "", ""},
      // A colon after the first two characters is part of a name.
      {"12:00.log", false, "12:00.log", "", "12:00.log", ".log"},
      {"\\logs\\12:00.log", false, "\\logs\\12:00.log", "\\logs\\", "12:00.log", ".log"},
      {"ab:c", false, "ab:c", "", "ab:c", ""},
      // Only ASCII letters make a drive: not a digit, not a Latin-1 letter.
      {"1:\\x", false, "1:\\x", "1:\\", "x", ""},
      {"\xC4:\\x", false, "\xC4:\\x", "\xC4:\\", "x", ""},
      {"b", false, "b", "", "b", ""},
      {"", false, "", "", "", ""},
      {"\\a.d\\file", false, "\\a.d\\file", "\\a.d\\", "file", ""},
      {"x.tar.gz", false, "x.tar.gz", "", "x.tar.gz", ".gz"},
      {"name.", false, "name.", "", "name.", "."},
      {"\\\\srv\\\\x", false, "\\\\srv\\\\x", "\\\\srv\\\\", "x", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasDrivePrefix(c.path), c.hasDrive);
    EXPECT_EQ(StripDrivePrefix(c.path), c.withoutDrive);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(ExtensionPart(c.path), c.extension);
  }
}

TEST(PathTest, TrailingBackslashAndCaseFolding) {
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(WithTrailingBackslash("\\a"), "\\a\\");
  EXPECT_EQ(WithTrailingBackslash("\\a\\"), "\\a\\");

  EXPECT_EQ(FoldAsciiCase("AZaz@[`{\xC4\xE4"), "azaz@[`{\xC4\xE4");
  EXPECT_TRUE(EqualsIgnoringAsciiCase("ReadMe.TXT", "readme.txt"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("abc", "abcd"));
}

struct WildcardCase {
  const char* text;
  const char* pattern;
  bool matches;
};

TEST(WildcardTest, MatchesTable) {
  const WildcardCase cases[] = {
      {"readme.txt", "*.txt", true},
      {"README.TXT", "*.txt", true},
      {"readme.txt", "*.TXT", true},
      {"readme.txt", "*.tx", false},
      {"a", "?", true},
      {"", "?", false},
      {"ab", "?", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "**", true},
      {"abc", "a*c", true},
      {"ac", "a*c", true},
      {"ab", "a*c", false},
      {"abcabd", "*abd", true},  // the star must give back what it first took
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ss*x", false},
      {"a\\b\\c.txt", "*.txt", true},  // a star runs across backslashes
      {"a\\b", "a?b", true},
      {"nodot", "*.*", false},  // the search's own rule for "*.*" is not this one
      {"[a]", "[a]", true},     // brackets are ordinary characters
      {"[a]", "a", false},
      // Only A-Z fold; Latin-1 and UTF-8 letters are compared byte for byte.
      {"\xC4", "\xE4", false},
      {"\xE4", "\xE4", true},
      {"\xC3\x84", "\xC3\xA4", false},
      {"@", "`", false},  // neighbours of the letter ranges do not fold
      {"[", "{", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches)
        << '"' << c.text << "\" against \"" << c.pattern << '"';
  }
}

// Plain recursive matching, exponential but obviously right, to check against on short inputs.
bool ReferenceMatch(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*') {
    return ReferenceMatch(text, pattern.substr(1)) ||
           (!text.empty() && ReferenceMatch(text.substr(1), pattern));
  }
  return !text.empty() &&
         (pattern[0] == '?' || FoldAsciiCase(pattern[0]) == FoldAsciiCase(text[0])) &&
         ReferenceMatch(text.substr(1), pattern.substr(1));
}

TEST(WildcardTest, AgreesWithReferenceOnEveryShortInput) {
  // Every text over {a, b, A} up to 5 characters against every pattern over {a, B, ?, *} up to 5.
  const auto forEachWord = [](std::string_view alphabet, std::size_t maxLength,
                              const std::function<void(const std::string&)>& visit) {
    std::function<void(std::string&)> extend = [&](std::string& word) {
      visit(word);
      if (word.size() == maxLength) return;
      for (char c : alphabet) {
        word.push_back(c);
        extend(word);
        word.pop_back();
      }
    };
    std::string word;
    extend(word);
  };
  forEachWord("abA", 5, [&](const std::string& text) {
    forEachWord("aB?*", 5, [&](const std::string& pattern) {
      ASSERT_EQ(WildcardMatch(text, pattern), ReferenceMatch(text, pattern))
          << '"' << text << "\" against \"" << pattern << '"';
    });
  });
}

TEST(WildcardTest, ManyStarsAgainstLongTextStayCorrect) {
  const std::string as(10000, 'a');
  EXPECT_FALSE(WildcardMatch(as, "*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(WildcardMatch(as + "b", "*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(WildcardMatch(as, "*a*a*a*a*a*a*a*"));
  EXPECT_FALSE(WildcardMatch(as, std::string(10001, '?')));
}

TEST(WildcardTest, SearchPatternStarDotStarMatchesEveryName) {
  const WildcardCase cases[] = {
      {"noext", "*.*", true}, {"noext", "*", true},      {".hidden", "*.*", true},
      {"a.b.c", "*.*", true}, {"noext", "*.txt", false}, {"A.TXT", "*.txt", true},
      {"noext", "*.", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(MatchesSearchPattern(c.text, c.pattern), c.matches)
        << '"' << c.text << "\" against \"" << c.pattern << '"';
  }
}

}  // namespace
}  // namespace qvx::platform
