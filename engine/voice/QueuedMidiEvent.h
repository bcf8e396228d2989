#pragma once
// One MIDI channel or system message waiting in an instrument's event queue.

#include <cstdint>

struct QueuedMidiEvent {
  int32_t offset = 0;  // sample offset within the current block, 0..block length
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};
