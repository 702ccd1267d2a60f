#pragma once
// Work on a list of items by several threads, handed back strictly in list order. Workers take the
// items in order and keep their results until the one consumer takes them, item after item; the
// results waiting (and the memory their preparation reserved) are bounded, so a slow consumer holds
// the workers back instead of letting memory grow. With one thread no worker is started: each item
// is prepared by the consumer itself when it takes it, exactly as a sequential loop would.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qvx {

// The number of workers that keeps every core of the machine busy.
inline unsigned WorkersPerCore() {
  return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Result>
class OrderedWorkPool {
 public:
  // Called by a preparation before it allocates `bytes`; waits while the bytes reserved by results
  // not yet taken would pass the budget; the item the consumer waits for may pass it by itself.
  using Reserve = std::function<void(std::int64_t bytes)>;
  using Prepare = std::function<Result(std::size_t index, const Reserve& reserve)>;

  // At most this many results are prepared ahead of the consumer, however small they are.
  static constexpr std::size_t kMostAhead = 256;

  OrderedWorkPool(std::size_t count, unsigned threads, std::int64_t budget, Prepare prepare)
      : count_(count), budget_(budget), prepare_(std::move(prepare)), slots_(kMostAhead) {
    if (threads <= 1) return;
    const std::size_t started = std::min<std::size_t>(threads, count);
    for (std::size_t i = 0; i < started; ++i) threads_.emplace_back([this] { Work(); });
  }

  ~OrderedWorkPool() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  OrderedWorkPool(const OrderedWorkPool&) = delete;
  OrderedWorkPool& operator=(const OrderedWorkPool&) = delete;

  // The result of the next item in list order, waiting until it is ready; what its preparation
  // raised is raised here. The memory reserved for the item taken before is released.
  Result Take() {
    if (threads_.empty()) return prepare_(next_++, [](std::int64_t) {});
    std::unique_lock lock(mutex_);
    reserved_ -= std::exchange(heldByConsumer_, 0);
    changed_.notify_all();
    Item& slot = Slot(next_);
    changed_.wait(lock, [&slot] { return slot.ready; });
    slot.ready = false;
    heldByConsumer_ = std::exchange(slot.reserved, 0);
    ++next_;
    changed_.notify_all();
    if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
    Result result = std::move(*slot.result);
    slot.result.reset();
    return result;
  }

 private:
  struct Item {
    bool ready = false;
    std::optional<Result> result;
    std::exception_ptr error;
    std::int64_t reserved = 0;
  };

  // Thrown inside a waiting preparation when the pool is torn down; ends that worker.
  struct Stopping {};

  Item& Slot(std::size_t index) { return slots_[index % kMostAhead]; }

  void ReserveFor(std::size_t index, std::int64_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      // The item the consumer waits for must not wait for the items behind it to be taken.
      const bool awaited = index == next_ && heldByConsumer_ == 0;
      return stopping_ || awaited || reserved_ + bytes <= budget_ || reserved_ == 0;
    });
    if (stopping_) throw Stopping();
    reserved_ += bytes;
    Slot(index).reserved += bytes;
  }

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || claimed_ < next_ + kMostAhead; });
        if (stopping_ || claimed_ >= count_) return;
        index = claimed_++;
      }
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(
            prepare_(index, [this, index](std::int64_t bytes) { ReserveFor(index, bytes); }));
      } catch (const Stopping&) {
        return;
      } catch (...) {
        error = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        Item& slot = Slot(index);
        slot.result = std::move(result);
        slot.error = error;
        slot.ready = true;
      }
      changed_.notify_all();
    }
  }

  const std::size_t count_;
  const std::int64_t budget_;
  const Prepare prepare_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Item> slots_;
  std::size_t claimed_ = 0;          // items handed to workers
  std::size_t next_ = 0;             // the item the consumer takes next
  std::int64_t reserved_ = 0;        // by results not yet taken and the one last taken
  std::int64_t heldByConsumer_ = 0;  // the part of it that the result last taken holds
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qvx
