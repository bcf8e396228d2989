/*
 * Collects events in offset order, through direct insertion when the lock is free and through a
 * ring when it is not. beginWalk takes the lock and drains the ring, and endWalk empties the queue
 * and gives the lock back, so each successful beginWalk needs its endWalk.
 */
#include "engine/voice/EventQueue.h"

#include <algorithm>
#include <cstring>

void EventQueue::queue(const QueuedMidiEvent& queued) {
  QueuedMidiEvent event = queued;
  event.offset = std::max(event.offset, 0);
  const uint32_t write = pendingWrite_.load(std::memory_order_relaxed);
  const bool pendingEmpty = write == pendingRead_.load(std::memory_order_acquire);
  // With events still waiting in the ring, a direct insert would overtake them, so the lock is not
  // even tried.
  if (pendingEmpty && lock_.tryAcquire()) {
    insert(event);
    lock_.release();
    return;
  }
  if (write - pendingRead_.load(std::memory_order_acquire) >= kPendingCapacity) return;
  pending_[write % kPendingCapacity] = event;
  // Published after the slot is written, so a reader that sees the new index also sees the event.
  pendingWrite_.store(write + 1, std::memory_order_release);
}

bool EventQueue::beginWalk() {
  if (!lock_.tryAcquire()) return false;
  mergePending();
  return true;
}

void EventQueue::endWalk() {
  count_ = 0;
  lock_.release();
}

void EventQueue::clear() {
  count_ = 0;
  pendingRead_.store(pendingWrite_.load(std::memory_order_acquire), std::memory_order_release);
}

void EventQueue::insert(const QueuedMidiEvent& event) {
  if (event.isNoteOn() && count_ >= kNoteOnLimit) return;
  if (count_ >= kCapacity && !(event.endsNotes() && dropLatestNotEnding())) return;
  // Stops behind equal offsets, which keeps arrival order.
  int32_t at = count_;
  while (at > 0 && events_[at - 1].offset > event.offset) --at;
  std::memmove(&events_[at + 1], &events_[at],
               static_cast<size_t>(count_ - at) * sizeof(QueuedMidiEvent));
  events_[at] = event;
  ++count_;
}

void EventQueue::mergePending() {
  uint32_t read = pendingRead_.load(std::memory_order_relaxed);
  const uint32_t write = pendingWrite_.load(std::memory_order_acquire);
  while (read != write) {
    insert(pending_[read % kPendingCapacity]);
    ++read;
  }
  pendingRead_.store(read, std::memory_order_release);
}

bool EventQueue::dropLatestNotEnding() {
  for (int32_t at = count_ - 1; at >= 0; --at) {
    if (events_[at].endsNotes()) continue;
    std::memmove(&events_[at], &events_[at + 1],
                 static_cast<size_t>(count_ - at - 1) * sizeof(QueuedMidiEvent));
    --count_;
    return true;
  }
  return false;
}
