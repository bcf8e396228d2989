#pragma once
// An instrument's MIDI events of one block, sorted by offset (equal offsets keep their order).
// Note-ons stop at kNoteOnLimit, so the last places stay for what ends notes
// (QueuedMidiEvent::endsNotes) and for controllers: an event that ends notes finding the queue
// full takes the place of the latest queued event that does not, so no note is left hanging;
// anything else finding it full is refused.
//
// Audio thread. The block walk holds the queue lock; an event queued meanwhile (the lock
// taken) waits in a single-writer ring until the next walk merges it, and once the ring holds
// an event later events follow it there, so arrival order is kept. Nothing allocates or waits.

#include <atomic>
#include <cstdint>

#include "engine/voice/QueuedMidiEvent.h"
#include "engine/voice/SpinLock.h"

class EventQueue {
 public:
  static constexpr int32_t kCapacity = 5120;
  static constexpr int32_t kNoteOnLimit = 4096;
  // Events that wait beside the queue while its lock is taken (a power of two: ring indices).
  static constexpr int32_t kPendingCapacity = 4096;

  // Negative offsets count as 0.
  void queue(const QueuedMidiEvent& event);

  // The block's walk: false when the lock is taken (the block then handles no events);
  // otherwise the waiting events are merged and count / at read the queue until endWalk
  // empties it.
  bool beginWalk();
  int32_t count() const { return count_; }
  const QueuedMidiEvent& at(int32_t index) const { return events_[index]; }
  void endWalk();

  // Every queued and waiting event dropped.
  void clear();
  SpinLock& lock() { return lock_; }

 private:
  void insert(const QueuedMidiEvent& event);
  void mergePending();
  // Removes the latest queued event that does not end notes; false when there is none.
  bool dropLatestNotEnding();

  QueuedMidiEvent events_[kCapacity];
  int32_t count_ = 0;
  QueuedMidiEvent pending_[kPendingCapacity];
  std::atomic<uint32_t> pendingWrite_{0};
  std::atomic<uint32_t> pendingRead_{0};
  SpinLock lock_;
};
