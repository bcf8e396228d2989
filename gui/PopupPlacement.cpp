/*
 * Settles rows, columns and the vertical position first, then derives the list's size and
 * horizontal position from them.
 */
#include "gui/PopupPlacement.h"

#include <algorithm>

PopupGeometry placePopup(int32_t itemCount, int32_t itemHeight, int32_t columnWidth,
                         const ScreenBox& anchor, int32_t screenWidth, int32_t screenHeight) {
  PopupGeometry placed;
  // An empty list is placed as one row, which keeps the divisors below above zero.
  const int32_t count = std::max(itemCount, 1);
  const int32_t oneColumnHeight = count * itemHeight;
  placed.rows = count;
  placed.columns = 1;
  if (oneColumnHeight <= screenHeight - anchor.bottom) {
    placed.y = anchor.bottom;
  } else if (oneColumnHeight <= anchor.top) {
    placed.y = anchor.top - oneColumnHeight;
  } else {
    const int32_t rowsThatFit = std::max(screenHeight / itemHeight, 1);
    // Both divisions round up, and the second evens out the columns: 12 entries where 5 rows fit
    // need 3 columns, which then hold 4 rows each.
    placed.columns = (count + rowsThatFit - 1) / rowsThatFit;
    placed.rows = (count + placed.columns - 1) / placed.columns;
    const int32_t height = placed.rows * itemHeight;
    placed.y = std::max(0, std::min(anchor.bottom, screenHeight - height));
  }
  placed.height = placed.rows * itemHeight;
  placed.width = placed.columns * columnWidth;
  // Zero wins over the right edge, so a list wider than the screen keeps its left side visible.
  placed.x = std::max(0, std::min(anchor.left, screenWidth - placed.width));
  return placed;
}
