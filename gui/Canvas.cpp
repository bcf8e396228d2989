#include "gui/Canvas.h"

#include <algorithm>

void Canvas::frameRect(const CRect& rect, const CColor& colour) {
  if (rect.isEmpty()) return;
  fillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1), colour);
  if (rect.height() > 1)
    fillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), colour);
  if (rect.height() > 2) {
    fillRect(CRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1), colour);
    if (rect.width() > 1)
      fillRect(CRect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1), colour);
  }
}

void Canvas::line(const CPoint& a, const CPoint& b, const CColor& colour) {
  if (a.x != b.x && a.y != b.y) {
    slantedLine(a, b, colour);
    return;
  }
  fillRect(
      CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1),
      colour);
}
