/*
 * Collects changed tags under a spin lock until take() copies them out and empties the queue.
 */
#include "editor/TagQueue.h"

#include <algorithm>
#include <thread>

bool TagQueue::lock(bool mayWait) {
  while (busy_.test_and_set(std::memory_order_acquire)) {
    if (!mayWait) return false;
    std::this_thread::yield();
  }
  return true;
}

void TagQueue::add(int32_t tag, bool mayWait) {
  if (!lock(mayWait)) {
    // The tag itself is dropped here; the full refresh makes up for it.
    requestFullRefresh();
    return;
  }
  const auto end = tags_.begin() + count_;
  if (std::find(tags_.begin(), end, tag) == end) {
    if (count_ < kCapacity)
      tags_[count_++] = tag;
    else
      requestFullRefresh();
  }
  unlock();
}

bool TagQueue::take(Tags& tags, int32_t& count) {
  lock(true);
  tags = tags_;
  count = count_;
  count_ = 0;
  // Reading and clearing the flag in one exchange means a request arriving just afterwards
  // survives for the next take().
  const bool full = fullRefresh_.exchange(false, std::memory_order_acq_rel);
  unlock();
  return full;
}

void TagQueue::clear() {
  lock(true);
  count_ = 0;
  fullRefresh_.store(false, std::memory_order_release);
  unlock();
}

int32_t TagQueue::size() {
  lock(true);
  const int32_t count = count_;
  unlock();
  return count;
}
