#pragma once
// The font ids the editor uses: sans serif (Liberation Sans, metric-compatible with Arial;
// DejaVu Sans when it is missing) at a pixel height in layout pixels.

#include <cstdint>

enum FontId : int32_t {
  kFontNormal = 3,  // 12 pixels high
  kFontSmall = 4,   // 11 pixels high
};

// Pixel height of a font id; ids other than 3 and 4 draw at 12 pixels.
constexpr double fontPixelHeight(int32_t fontId) {
  return fontId == kFontSmall ? 11.0 : 12.0;
}

// Horizontal alignment of a text in its rectangle.
enum TextAlign : int32_t { kLeftText = 0, kCenterText = 1, kRightText = 2 };
