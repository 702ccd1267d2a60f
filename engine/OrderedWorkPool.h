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
  // A consumer that finds its result not ready sleeps until this many results are ready, or until
  // no worker is getting any closer to them: one that keeps up with the workers then wakes once per
  // batch of small results instead of once for each, which on a machine with few cores costs more
  // than the work on a small file.
  static constexpr std::size_t kWakeBatch = 32;

  OrderedWorkPool(std::size_t count, unsigned threads, std::int64_t budget, Prepare prepare)
      : count_(count), budget_(budget), prepare_(std::move(prepare)), slots_(kMostAhead) {
    if (threads <= 1) return;
    const std::size_t started = std::min<std::size_t>(threads, count);
    for (std::size_t i = 0; i < started; ++i) threads_.emplace_back([this] { Work(); });
  }

  ~OrderedWorkPool() { Stop(); }

  // Ends the workers, throws away the results not taken and takes no more.
  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workerMayGo_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    for (Item& slot : slots_) {
      slot.result.reset();
      slot.error = nullptr;
    }
  }

  OrderedWorkPool(const OrderedWorkPool&) = delete;
  OrderedWorkPool& operator=(const OrderedWorkPool&) = delete;

  // The result of the next item in list order, waiting until it is ready; what its preparation
  // raised is raised here. The memory reserved for the item taken before is released.
  Result Take() {
    if (threads_.empty()) return prepare_(next_++, [](std::int64_t) {});
    std::unique_lock lock(mutex_);
    reserved_ -= std::exchange(heldByConsumer_, 0);
    Item& slot = Slot(next_);
    if (!slot.ready) {
      WakeWaitingWorkers();
      consumerWaiting_ = true;
      consumerMayGo_.wait(lock, [this] { return ConsumerMayGo(); });
      consumerWaiting_ = false;
    }
    slot.ready = false;
    heldByConsumer_ = std::exchange(slot.reserved, 0);
    ++next_;
    WakeWaitingWorkers();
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

  // Whether the waiting consumer should wake: its result is ready, and so is the last of the batch
  // behind it, or the workers need the consumer to go on: one of them is held back by the budget
  // until results are taken, or none is preparing anything.
  bool ConsumerMayGo() {
    if (!Slot(next_).ready) return false;
    const std::size_t last = std::min(next_ + kWakeBatch, count_) - 1;
    return Slot(last).ready || waitingForMemory_ > 0 || preparing_ == 0;
  }

  // Called with the lock held after a change that may let the waiting consumer go.
  void WakeConsumerIfItMayGo() {
    if (consumerWaiting_ && ConsumerMayGo()) consumerMayGo_.notify_one();
  }

  // Called with the lock held after the consumer freed memory or room for more items.
  void WakeWaitingWorkers() {
    if (workersWaiting_ > 0) workerMayGo_.notify_all();
  }

  void ReserveFor(std::size_t index, std::int64_t bytes) {
    std::unique_lock lock(mutex_);
    const auto mayGo = [&] {
      // The item the consumer waits for must not wait for the items behind it to be taken.
      const bool awaited = index == next_ && heldByConsumer_ == 0;
      return stopping_ || awaited || reserved_ + bytes <= budget_ || reserved_ == 0;
    };
    if (!mayGo()) {
      ++waitingForMemory_;
      ++workersWaiting_;
      WakeConsumerIfItMayGo();
      workerMayGo_.wait(lock, mayGo);
      --workersWaiting_;
      --waitingForMemory_;
    }
    if (stopping_) throw Stopping();
    reserved_ += bytes;
    Slot(index).reserved += bytes;
  }

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        const auto mayClaim = [this] { return stopping_ || claimed_ < next_ + kMostAhead; };
        if (!mayClaim()) {
          ++workersWaiting_;
          workerMayGo_.wait(lock, mayClaim);
          --workersWaiting_;
        }
        if (stopping_ || claimed_ >= count_) return;
        index = claimed_++;
        ++preparing_;
      }
      std::optional<Result> result;
      std::exception_ptr error;
      bool stopped = false;
      try {
        result.emplace(
            prepare_(index, [this, index](std::int64_t bytes) { ReserveFor(index, bytes); }));
      } catch (const Stopping&) {
        stopped = true;
      } catch (...) {
        error = std::current_exception();
      }
      const std::lock_guard lock(mutex_);
      --preparing_;
      if (stopped) return;
      Item& slot = Slot(index);
      slot.result = std::move(result);
      slot.error = error;
      slot.ready = true;
      WakeConsumerIfItMayGo();
    }
  }

  const std::size_t count_;
  const std::int64_t budget_;
  const Prepare prepare_;

  std::mutex mutex_;
  std::condition_variable consumerMayGo_;
  std::condition_variable workerMayGo_;
  std::vector<Item> slots_;
  std::size_t claimed_ = 0;          // items handed to workers
  std::size_t next_ = 0;             // the item the consumer takes next
  std::int64_t reserved_ = 0;        // by results not yet taken and the one last taken
  std::int64_t heldByConsumer_ = 0;  // the part of it that the result last taken holds
  std::size_t preparing_ = 0;        // workers preparing an item, waiting for memory or not
  std::size_t waitingForMemory_ = 0;
  std::size_t workersWaiting_ = 0;  // for memory or for room to claim an item
  bool consumerWaiting_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qvx
