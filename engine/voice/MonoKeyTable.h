#pragma once
// The keys down in mono mode, with the order they were pressed in: mono mode plays the newest
// key that is down, and releasing it returns, legato, to the newest of the keys still down with
// its stored velocity. Press order rather than time tells keys apart, so keys pressed within one
// millisecond (as in an offline render) still have an order; orders compare by their wrapping
// difference.
//
// The table belongs to the audio thread. `markStale` is for the user-interface thread (a change
// of "Voices"): the next note clears the table before it is used. Notes are 0..127; the
// instrument checks them before it calls.

#include <atomic>
#include <cstdint>

class MonoKeyTable {
 public:
  static constexpr int32_t kKeys = 128;

  void markStale() { stale_.store(true); }
  void clearIfStale() {
    if (stale_.exchange(false)) clear();
  }
  void clear();

  // The velocity of the lowest key down, or `fallback` when none is.
  int32_t velocityOfAKeyDown(int32_t fallback) const;
  void press(int32_t note, int32_t velocity) { keys_[note] = Key{true, ++order_, velocity}; }
  // The key to return to when `note` is released: the newest other key down, when the released
  // key is down and newer than it; else -1. Its velocity goes to `velocity`.
  int32_t returnKeyOnRelease(int32_t note, int32_t& velocity) const;
  void lift(int32_t note) { keys_[note] = Key{}; }
  // 0 for a key never pressed since the last clear.
  uint32_t pressOrder(int32_t note) const { return keys_[note].order; }
  // A key the sustain pedal held back (pressed at `order`) leaves the table, unless it was
  // pressed again meanwhile. (Left there it would sound again, unplayed, when a later key is
  // released.)
  void releaseHeldBack(int32_t note, uint32_t order);

 private:
  struct Key {
    bool down = false;
    uint32_t order = 0;
    int32_t velocity = -1;
  };
  static bool isNewer(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

  Key keys_[kKeys];
  uint32_t order_ = 0;
  std::atomic<bool> stale_{false};
};
