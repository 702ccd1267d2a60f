/*
 * Implements EntryKeyIndex as an open-addressing table: each key is hashed with FNV-1a, and its
 * slot is searched by linear probing from hash & mask. For AnyCase, A-Z is folded before hashing,
 * so keys that Equal treats as the same land on the same probe path.
 */
#include "engine/EntryKeyIndex.h"

#include "platform/WindowsPath.h"

namespace qvx {

std::uint32_t EntryKeyIndex::Hash(std::string_view key) const {
  // FNV-1a over the bytes as they compare.
  std::uint32_t hash = 2166136261u;
  for (const char c : key) {
    const char compared = comparison_ == Comparison::AnyCase ? platform::FoldAsciiCase(c) : c;
    hash = (hash ^ static_cast<unsigned char>(compared)) * 16777619u;
  }
  return hash;
}

bool EntryKeyIndex::Equal(std::string_view a, std::string_view b) const {
  return comparison_ == Comparison::Exact ? a == b : platform::EqualsIgnoringAsciiCase(a, b);
}

void EntryKeyIndex::Insert(const std::vector<TRegistryEntry>& entries, std::int32_t index) {
  const std::string_view key = entries[static_cast<std::size_t>(index)].Key();
  const std::uint32_t hash = Hash(key);
  const std::size_t mask = slots_.size() - 1;
  // The slot count is a power of two, so the mask wraps the probe. Build keeps at most half the
  // slots used, so an empty slot always ends the loop.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.index < 0) {
      slot = {hash, index};
      return;
    }
    // An earlier entry with the same key keeps its place.
    if (slot.hash == hash && Equal(entries[static_cast<std::size_t>(slot.index)].Key(), key)) {
      return;
    }
  }
}

int EntryKeyIndex::Find(const std::vector<TRegistryEntry>& entries, std::string_view key) const {
  // An index that was never built, or was cleared, finds nothing without hashing.
  if (slots_.empty()) return -1;
  const std::uint32_t hash = Hash(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.index < 0) return -1;
    // The stored hash is checked first, so keys are compared only on likely matches.
    if (slot.hash == hash && Equal(entries[static_cast<std::size_t>(slot.index)].Key(), key)) {
      return slot.index;
    }
  }
}

}  // namespace qvx
