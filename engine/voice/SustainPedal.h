#pragma once
// The sustain pedal (controller 64) of an instrument: while it is down, note-offs are held back
// (with the press order of their key, for the mono key table) and sent when it is lifted. At
// most kCapacity notes wait; a note-off beyond them is dropped. Audio thread.

#include <cstdint>

#include "modules/NoteEvent.h"

class SustainPedal {
 public:
  static constexpr int32_t kCapacity = 48;  // two per voice

  bool isDown() const { return down_; }
  void setDown(bool down) { down_ = down; }
  void hold(const NoteEvent& event, uint32_t pressOrder) {
    if (count_ >= kCapacity) return;
    held_[count_] = event;
    pressOrders_[count_] = pressOrder;
    ++count_;
  }
  // Hands every held note-off, in the order held, to release(event, pressOrder); the pedal
  // holds none from the first call on.
  template <typename Release>
  void releaseAll(Release&& release) {
    const int32_t count = count_;
    count_ = 0;
    for (int32_t i = 0; i < count; ++i) release(held_[i], pressOrders_[i]);
  }
  void clear() {
    down_ = false;
    count_ = 0;
  }

 private:
  bool down_ = false;
  NoteEvent held_[kCapacity];
  uint32_t pressOrders_[kCapacity] = {};
  int32_t count_ = 0;
};
