#pragma once
// A fixed ring of 640 PluginMessage slots between threads; it holds at most 639 messages.
//
// One reader at a time pops; any thread may push. Reader and writers each move only their own
// position, and both positions are atomic, so a message is complete before the reader sees it.
// Writers are serialised among themselves by a short spin guard that gives up rather than
// waits: a push from the audio thread never blocks, it fails like a push into a full ring.
// Nothing allocates after construction.

#include <atomic>
#include <cstdint>

#include "plugin/PluginMessage.h"

class MessageQueue {
 public:
  static constexpr int32_t kSlots = 640;
  static constexpr int32_t kCapacity = kSlots - 1;

  // Out of line: the 640 slots are set up in one place, not at every queue a caller makes.
  MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Copies the message in; false for code 0, a full ring, or a writer guard that stayed taken.
  // Any thread.
  bool push(const PluginMessage& message);
  // Copies the oldest message out; false when empty. The reader's thread only.
  bool pop(PluginMessage& message);
  // Turns every queued message of that code into an empty one (code 0), which the reader then
  // skips. The reader's thread, or while the reader is held off (the audio cycle blocked).
  void purge(uint8_t code);

  bool empty() const;
  int32_t size() const;  // messages queued, 0..639

 private:
  static int32_t next(int32_t position) { return position + 1 == kSlots ? 0 : position + 1; }

  PluginMessage slots_[kSlots];
  std::atomic<int32_t> write_{0};
  std::atomic<int32_t> read_{0};
  std::atomic_flag writerGuard_ = ATOMIC_FLAG_INIT;
};
