/*
 * Reads and updates an INI-style profile at path_, one key at a time. Each call loads the whole
 * file through ReadLines, then walks it, treating "[name]" lines as section headers and
 * "key=value" lines as entries; section and key names match without regard to ASCII letter case.
 * WriteString edits or inserts within the first matching section, or appends a new section, and
 * then writes every line back through an AtomicFileWriter. UserConfigDirectory, which picks the
 * user's configuration directory in backslash form, works separately from both.
 */
#include "platform/ProfileFile.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/TempFile.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // A missing file gives no lines, so Read finds nothing and WriteString starts the file from
  // scratch.
  if (!FileExists(path)) return lines;
  try {
    File file = File::OpenRead(path);
    std::string content(static_cast<std::size_t>(file.Size()), '\0');
    // The buffer is sized from Size(); the resize keeps only the bytes Read actually returned.
    content.resize(file.Read(content.data(), content.size()));
    std::size_t start = 0;
    while (start < content.size()) {
      std::size_t end = content.find('\n', start);
      // A last line without a newline is still taken. Since the loop stops when start reaches the
      // end, "a\nb\n" gives "a" and "b" with no empty third line.
      if (end == std::string::npos) end = content.size();
      std::string line = content.substr(start, end - start);
      // CRLF files lose the carriage return, so keys and values match as if the file used LF.
      if (line.ends_with('\r')) line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  } catch (const std::exception&) {
    // A failed read counts as an empty file, not as an error.
    lines.clear();
  }
  return lines;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  // The name is trimmed inside the brackets too, so "[ Main ]" is section "Main".
  return TrimBlanks(line.substr(1, line.size() - 2));
}

// The key of a "key=value" line, or nothing when the line has no equals sign.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the first '=' splits, so a value may itself contain '='.
  return TrimBlanks(line.substr(0, equals));
}

}  // namespace

std::string UserConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A set, non-empty XDG_CONFIG_HOME wins and is converted to the backslash path form.
  if (config != nullptr && *config != '\0') return WithTrailingBackslash(FromNativePath(config));
  const char* home = std::getenv("HOME");
  return WithTrailingBackslash(FromNativePath(home != nullptr ? home : "")) + ".config\\";
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const std::string& line : ReadLines(path_)) {
    if (const auto name = SectionOf(line)) {
      // Every header resets inSection, so a key under a later header with the same name is also
      // found; the first match in file order wins.
      inSection = EqualsIgnoringAsciiCase(*name, section);
    } else if (const auto lineKey = KeyOf(line); inSection && lineKey) {
      if (EqualsIgnoringAsciiCase(*lineKey, key)) {
        // The value is everything after the first '=', with blanks trimmed.
        return std::string(TrimBlanks(std::string_view(line).substr(line.find('=') + 1)));
      }
    }
  }
  return std::nullopt;
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  std::vector<std::string> lines = ReadLines(path_);
  const std::string entry = std::string(key) + "=" + std::string(value);

  bool inSection = false;
  std::optional<std::size_t> insertAt;  // after the last non-blank line of the section
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (const auto name = SectionOf(lines[i])) {
      // Scanning stops at the header after the matching section, so only the first section with
      // that name is ever changed.
      if (inSection) break;
      inSection = EqualsIgnoringAsciiCase(*name, section);
      // Matching an empty section puts the new entry straight after its header.
      if (inSection) insertAt = i + 1;
    } else if (inSection) {
      if (const auto lineKey = KeyOf(lines[i]); lineKey && EqualsIgnoringAsciiCase(*lineKey, key)) {
        lines[i] = entry;
        done = true;
      } else if (!TrimBlanks(lines[i]).empty()) {
        // Blank lines do not move insertAt. For "[s]", "a=1", "", "[t]", a new key lands after
        // "a=1", ahead of the blank line.
        insertAt = i + 1;
      }
    }
  }
  if (!done) {
    if (insertAt) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
    } else {
      // Built by appending: GCC 12 at -O3 mistakes "[" + string for an overlapping copy.
      std::string header(1, '[');
      header.append(section).push_back(']');
      // No section matched, so a new header and the entry go at the end of the file.
      lines.push_back(std::move(header));
      lines.push_back(entry);
    }
  }

  std::string content;
  // Every line, the last included, ends in "\n", so CRLF files are written back with LF endings.
  for (const std::string& line : lines) content += line + "\n";
  try {
    const std::string_view directory = DirectoryPart(path_);
    // Missing parent directories are created before the writer opens its file.
    if (!directory.empty()) ForceDirectories(std::string(directory));
    AtomicFileWriter writer(path_);
    writer.file().Write(content.data(), content.size());
    writer.Commit();
  } catch (const std::exception&) {
    // Any failure while creating, writing or committing is reported as false, not thrown.
    return false;
  }
  return true;
}

}  // namespace qvx::platform
