// Compares the engine's mask test with a plain reference matcher on arbitrary key and mask pairs.
// The first input byte is the key's length; the key follows, and the rest is the mask.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/MessagesWindow.h"
#include "engine/ZLIBArchiveW.h"
#include "fuzz/FuzzSupport.h"

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whole-text match by the table of which key prefixes each mask prefix matches: "?" takes one
// character, "*" any run including none, every other character itself without regard to the case
// of A-Z. A key that begins with the password marker, in exactly these letters, and a mask of
// nothing but blanks match nothing.
bool ReferenceMatches(const std::string& key, const std::string& mask) {
  if (key.starts_with("qvx32pwd")) return false;
  if (mask.find_first_not_of(' ') == std::string::npos) return false;
  // matched[j]: the mask prefix seen so far matches the first j characters of the key.
  std::vector<bool> matched(key.size() + 1, false);
  matched[0] = true;
  for (const char m : mask) {
    std::vector<bool> next(key.size() + 1, false);
    if (m == '*') {
      bool any = false;
      for (std::size_t j = 0; j <= key.size(); ++j) {
        any = any || matched[j];
        next[j] = any;
      }
    } else {
      for (std::size_t j = 1; j <= key.size(); ++j)
        next[j] = matched[j - 1] && (m == '?' || Lower(m) == Lower(key[j - 1]));
    }
    matched.swap(next);
  }
  return matched[key.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t keyLength = std::min<std::size_t>(data[0], size - 1);
  const std::string key(data + 1, data + 1 + keyLength);
  const std::string mask(data + 1 + keyLength, data + size);
  static qvx::InMemoryMessagesWindow messages;
  static const qvx::TZLBArchive engine(messages);
  if (engine.MatchesMask(key, mask) != ReferenceMatches(key, mask))
    qvx::fuzz::Fail("the mask test disagrees with the reference for key \"" + key + "\" mask \"" +
                    mask + "\"");
  return 0;
}
