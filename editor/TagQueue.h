#pragma once
// The tags changed since the editor's last idle, without repeats, and the full-refresh flag
// that replaces them when more than 64 distinct tags changed (or the queue was busy for a
// caller that may not wait).
//
// Any thread adds; the user-interface thread takes. The queue is guarded by a spin lock held
// only for a copy of at most 64 integers: the host's audio thread tries it once and, when it is
// busy, asks for a full refresh instead of waiting. Nothing here allocates.

#include <array>
#include <atomic>
#include <cstdint>

class TagQueue {
 public:
  static constexpr int32_t kCapacity = 64;
  using Tags = std::array<int32_t, kCapacity>;

  // mayWait: the caller may spin until the lock is free (not the audio thread).
  void add(int32_t tag, bool mayWait);
  void requestFullRefresh() { fullRefresh_.store(true, std::memory_order_release); }
  // Moves the queued tags (in the order added) out and empties the queue; true when a full
  // refresh was asked for (the flag is then cleared).
  bool take(Tags& tags, int32_t& count);
  void clear();

  bool fullRefreshPending() const { return fullRefresh_.load(std::memory_order_acquire); }
  int32_t size();

 private:
  bool lock(bool mayWait);
  void unlock() { busy_.clear(std::memory_order_release); }

  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  std::atomic<bool> fullRefresh_{false};
  Tags tags_{};
  int32_t count_ = 0;
};
