#pragma once
// Where an option menu's pop-up list goes on the screen, in device pixels from the screen's top
// left: below its menu when it fits there, else above, else in as many columns as it needs to fit
// the screen's height; always moved sideways (and, in columns, up) to stay on the screen.

#include <cstdint>

struct PopupGeometry {
  int32_t x = 0;  // root coordinates of the list's top left
  int32_t y = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct ScreenBox {
  int32_t left, top, right, bottom;  // right and bottom just outside
};

// anchor: the menu's rectangle on the root window. itemHeight, columnWidth: > 0.
PopupGeometry placePopup(int32_t itemCount, int32_t itemHeight, int32_t columnWidth,
                         const ScreenBox& anchor, int32_t screenWidth, int32_t screenHeight);
