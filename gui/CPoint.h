#pragma once
// A position in layout pixels (1 = one pixel of the skin at 100 % zoom), x to the right, y down.

#include <cstdint>

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;

  CPoint() = default;
  CPoint(int32_t x, int32_t y) : x(x), y(y) {}
  CPoint& offset(int32_t dx, int32_t dy) {
    x += dx;
    y += dy;
    return *this;
  }
  bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const CPoint& other) const { return !(*this == other); }
};
