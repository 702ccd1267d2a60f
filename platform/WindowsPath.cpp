#include "platform/WindowsPath.h"

#include <algorithm>

namespace qvx::platform {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

std::string_view StripDrivePrefix(std::string_view path) {
  return HasDrivePrefix(path) ? path.substr(2) : path;
}

std::string_view DirectoryPart(std::string_view path) {
  const std::size_t lastBackslash = path.rfind('\\');
  if (lastBackslash != std::string_view::npos) return path.substr(0, lastBackslash + 1);
  return HasDrivePrefix(path) ? path.substr(0, 2) : std::string_view();
}

std::string_view NamePart(std::string_view path) {
  return path.substr(DirectoryPart(path).size());
}

std::string_view ExtensionPart(std::string_view path) {
  const std::string_view name = NamePart(path);
  const std::size_t lastDot = name.rfind('.');
  return lastDot == std::string_view::npos ? std::string_view() : name.substr(lastDot);
}

std::string WithTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

char FoldAsciiCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldAsciiCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = FoldAsciiCase(c);
  return result;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

// Greedy matching that remembers only the last star: when a later literal fails, the star takes
// one more character and matching resumes after it. An earlier star never needs to be revisited,
// because the last star can absorb anything an earlier one could, so each text position is retried
// at most once per pattern position.
bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view text, std::string_view pattern) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starPattern = kNoStar;  // position of the last star seen in the pattern
  std::size_t starText = 0;           // text position the last star has absorbed up to
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starText = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAsciiCase(pattern[p]) == FoldAsciiCase(text[t]))) {
      ++p;
      ++t;
    } else if (starPattern != kNoStar) {
      p = starPattern + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string CollapseBackslashes(std::string_view path) {
  std::string result(path);
  result.erase(std::unique(result.begin(), result.end(),
                           [](char a, char b) { return a == '\\' && b == '\\'; }),
               result.end());
  return result;
}

}  // namespace qvx::platform
