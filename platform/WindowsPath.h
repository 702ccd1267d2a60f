#pragma once
// Windows-form path text, as the engine and the command processor use it: backslash separators and
// an optional drive prefix. These helpers are pure text operations; only NativePath.h turns such
// text into a path of the running system.

#include <string>
#include <string_view>

namespace qvx::platform {

// True when the text begins with a drive prefix: one ASCII letter followed by a colon. A colon
// anywhere else is an ordinary character of a name.
bool HasDrivePrefix(std::string_view path);

// The text without its drive prefix ("C:\data\" -> "\data\", "C:" -> ""); unchanged without one.
std::string_view StripDrivePrefix(std::string_view path);

// Everything up to and including the last backslash, or the drive prefix when the path has no
// backslash; empty when there is neither ("C:\a\b.txt" -> "C:\a\", "C:b.txt" -> "C:", "b" -> "").
std::string_view DirectoryPart(std::string_view path);

// What follows DirectoryPart ("C:\a\b.txt" -> "b.txt").
std::string_view NamePart(std::string_view path);

// The extension of the name part, including its dot; empty when the name has no dot.
std::string_view ExtensionPart(std::string_view path);

// The path with a backslash appended unless it is empty or already ends in one.
std::string WithTrailingBackslash(std::string_view path);

// The text without blanks (spaces) at either end.
std::string_view TrimBlanks(std::string_view text);

// The path with every run of backslashes cut to a single one ("C:\out\\data" -> "C:\out\data";
// a network name "\\server" becomes "\server").
std::string CollapseBackslashes(std::string_view path);

// The ASCII letters A-Z folded to a-z; every other byte unchanged. Keys, masks and the password
// marker are compared this way.
char FoldAsciiCase(char c);
std::string FoldAsciiCase(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when the text holds a wildcard ('*' or '?'), so it is a pattern rather than one name.
bool HasWildcard(std::string_view text);

// Wildcard match of the whole text: '?' is any one character, '*' any run of characters
// (backslashes included), letters A-Z compared without case. Worst case O(|text| * |pattern|),
// never exponential.
bool WildcardMatch(std::string_view text, std::string_view pattern);

}  // namespace qvx::platform
