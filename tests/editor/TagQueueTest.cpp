// The editor's queue of changed tags between any thread and the user-interface thread.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "editor/TagQueue.h"

namespace {

TEST(TagQueue, KeepsDistinctTagsInOrderAndOverflowsIntoAFullRefresh) {
  TagQueue queue;
  queue.add(7, false);
  queue.add(3, false);
  queue.add(7, false);
  TagQueue::Tags tags;
  int32_t count = 0;
  EXPECT_FALSE(queue.take(tags, count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tags[0], 7);
  EXPECT_EQ(tags[1], 3);
  EXPECT_EQ(queue.size(), 0);

  for (int32_t tag = 0; tag <= TagQueue::kCapacity; ++tag) queue.add(tag, false);
  EXPECT_TRUE(queue.fullRefreshPending());
  EXPECT_TRUE(queue.take(tags, count));
  EXPECT_EQ(count, TagQueue::kCapacity);
  EXPECT_FALSE(queue.fullRefreshPending());
}

// A change made on one thread while another drains is never lost: it is taken, or a full
// refresh is asked for.
TEST(TagQueue, NoChangeIsLostWhileAnotherThreadDrains) {
  TagQueue queue;
  std::atomic<bool> done{false};
  std::set<int32_t> taken;
  bool fullRefresh = false;
  std::thread producer([&] {
    for (int32_t round = 0; round < 2000; ++round) queue.add(round % 50, false);
    done.store(true);
  });
  TagQueue::Tags tags;
  int32_t count = 0;
  while (!done.load()) {
    fullRefresh = queue.take(tags, count) || fullRefresh;
    taken.insert(tags.begin(), tags.begin() + count);
  }
  producer.join();
  fullRefresh = queue.take(tags, count) || fullRefresh;
  taken.insert(tags.begin(), tags.begin() + count);
  EXPECT_TRUE(fullRefresh || taken.size() == 50u);
}

}  // namespace
