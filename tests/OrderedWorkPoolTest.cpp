// The pool that prepares items on several threads and hands the results back in list order: the
// order, an error raised by one item, giving up half way, and the bound on reserved memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/OrderedWorkPool.h"

namespace qvx {
namespace {

using Pool = OrderedWorkPool<std::size_t>;

class OrderedWorkPoolTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(OrderedWorkPoolTest, ResultsComeInListOrderEachPreparedOnce) {
  constexpr std::size_t kCount = 1000;
  std::atomic<std::size_t> prepared{0};
  Pool pool(kCount, GetParam(), 1 << 20, [&prepared](std::size_t index, const Pool::Reserve&) {
    ++prepared;
    return index * 7;
  });
  for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(pool.Take(), i * 7);
  EXPECT_EQ(prepared, kCount);
}

TEST_P(OrderedWorkPoolTest, AnErrorIsRaisedWhereItsItemIsTaken) {
  Pool pool(10, GetParam(), 1 << 20, [](std::size_t index, const Pool::Reserve&) {
    if (index == 4) throw std::runtime_error("item 4");
    return index;
  });
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pool.Take(), i);
  EXPECT_THROW(pool.Take(), std::runtime_error);
  EXPECT_EQ(pool.Take(), 5u);
}

TEST_P(OrderedWorkPoolTest, GivingUpHalfWayEndsWorkersWaitingForMemory) {
  // Every item reserves the whole budget, so the workers ahead wait for the consumer.
  std::optional<Pool> pool;
  pool.emplace(100, GetParam(), 1000, [](std::size_t index, const Pool::Reserve& reserve) {
    reserve(1000);
    return index;
  });
  EXPECT_EQ(pool->Take(), 0u);
  EXPECT_EQ(pool->Take(), 1u);
  pool.reset();  // returns only when every worker has ended
}

TEST_P(OrderedWorkPoolTest, ReservedMemoryStaysWithinTheBudgetAndOneItem) {
  constexpr std::int64_t kBudget = 1000;
  constexpr std::int64_t kItem = 300;
  std::atomic<std::int64_t> held{0};
  std::atomic<std::int64_t> most{0};
  Pool pool(200, GetParam(), kBudget, [&](std::size_t index, const Pool::Reserve& reserve) {
    reserve(kItem);
    const std::int64_t now = held += kItem;
    std::int64_t seen = most;
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    return index;
  });
  for (std::size_t i = 0; i < 200; ++i) {
    // The memory of an item stays reserved until the next one is taken.
    if (i > 0) held -= kItem;
    ASSERT_EQ(pool.Take(), i);
  }
  EXPECT_LE(most, kBudget + kItem);
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedWorkPoolTest, ::testing::Values(1u, 2u, 4u),
                         [](const auto& param) { return std::to_string(param.param); });

}  // namespace
}  // namespace qvx
