#pragma once
#include <cstdint>

// A note number and a velocity, 0..127 each; -1 means none.
struct NoteEvent {
  int32_t note = -1;
  int32_t velocity = -1;
};
