#pragma once
// Mouse button and modifier flags as the controls read them (CDrawContext::getMouseButtons).
// Left and right are swapped by the backend when the system swaps the mouse buttons.

#include <cstdint>

enum CButton : int32_t {
  kLButton = 1,
  kMButton = 2,
  kRButton = 4,
  kShift = 8,
  kControl = 16,
  kAlt = 32,
};

// The toolkit never reports a double click faster than this (the system's time when longer).
constexpr uint32_t kMinimumDoubleClickMilliseconds = 250;
