#pragma once
// One tagged value of a MultiValueControl. Values are normalized 0..1.

#include <cstdint>

struct ValueEntry {
  int32_t tag = -1;           // host parameter entry; -1 unset
  float pending = 0.0f;       // set by the user, not yet reported
  float sent = 0.0f;          // last reported
  float value = 0.0f;         // shown
  float oldValue = 0.0f;      // last drawn
  float defaultValue = 0.5f;  // what a Control-click resets to
};
