#pragma once
// Byte buffers handed back and forth between the threads of one operation. A buffer of several
// megabytes that is freed and allocated again comes back as fresh pages of the system, each of
// which costs a fault when it is first touched; buffers kept for the next use cost none.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace qvx {

class BufferRecycler {
 public:
  // Keeps at most `most` buffers for later use.
  explicit BufferRecycler(std::size_t most) : most_(most) {}

  // A buffer kept from an earlier use, emptied, or a new one.
  std::vector<std::uint8_t> Take() {
    const std::lock_guard lock(mutex_);
    if (kept_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(kept_.back());
    kept_.pop_back();
    buffer.clear();
    return buffer;
  }

  // Keeps a buffer that is no longer needed, unless enough are kept.
  void Give(std::vector<std::uint8_t>&& buffer) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() < most_) kept_.push_back(std::move(buffer));
  }

 private:
  const std::size_t most_;
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> kept_;
};

}  // namespace qvx
