#pragma once
// Finds the first entry of a registry that has a key, without holding a copy of any key: a table of
// entry indexes placed by the hash of their keys. The entries stay where they are; the index must
// be built again when one of their keys changes or entries come or go.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ArchiveFormat.h"

namespace qvx {

class EntryKeyIndex {
 public:
  // How keys are compared: exactly, or without regard to the case of A-Z.
  enum class Comparison : std::uint8_t { Exact, AnyCase };

  explicit EntryKeyIndex(Comparison comparison) : comparison_(comparison) {}

  // Indexes the entries for which `take` holds; of entries with equal keys, the first in order.
  template <typename Take>
  void Build(const std::vector<TRegistryEntry>& entries, Take take);
  void Clear() { slots_.clear(); }
  bool built() const { return !slots_.empty(); }

  // The index of the first indexed entry whose key equals `key`, or -1.
  int Find(const std::vector<TRegistryEntry>& entries, std::string_view key) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::int32_t index = -1;  // -1: empty
  };
  std::uint32_t Hash(std::string_view key) const;
  bool Equal(std::string_view a, std::string_view b) const;
  void Insert(const std::vector<TRegistryEntry>& entries, std::int32_t index);

  Comparison comparison_;
  std::vector<Slot> slots_;  // a power of two in number, at most half of them used
};

template <typename Take>
void EntryKeyIndex::Build(const std::vector<TRegistryEntry>& entries, Take take) {
  std::size_t capacity = 16;
  while (capacity < 2 * entries.size()) capacity *= 2;
  slots_.assign(capacity, Slot{});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (take(entries[i])) Insert(entries, static_cast<std::int32_t>(i));
  }
}

}  // namespace qvx
