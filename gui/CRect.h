#pragma once
// A rectangle in layout pixels: left and top inside, right and bottom just outside, so the
// width is right - left. An empty rectangle has no width or no height.

#include <algorithm>
#include <cstdint>

#include "gui/CPoint.h"

struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  CRect() = default;
  CRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  static CRect fromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
    return CRect(x, y, x + width, y + height);
  }

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  CPoint topLeft() const { return CPoint(left, top); }
  bool pointInside(const CPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool intersects(const CRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  // The common part; empty when they do not meet.
  CRect intersection(const CRect& other) const {
    CRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom));
    if (r.isEmpty()) return CRect();
    return r;
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  CRect united(const CRect& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return CRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
  }
  CRect& offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  CRect& moveTo(int32_t x, int32_t y) { return offset(x - left, y - top); }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }
};
