/*
 * Measures an option menu's entries and draws them as a grid that fills column by column. The
 * constructor fixes the cell size from the font and the widest text; itemAt and paint both combine
 * that size with rows_, so a hit matches the drawn cell. The rows must be set before either is
 * used, because the initial single row would lay the entries out side by side. The request is held
 * by reference and has to outlive the view.
 */
#include "gui/PopupListView.h"

#include <algorithm>
#include <cmath>

#include "gui/Canvas.h"
#include "gui/FontIds.h"

namespace {

constexpr int32_t kItemPadding = 4;   // layout pixels above and below the text
constexpr int32_t kCheckColumn = 14;  // room for the check mark left of the text
constexpr int32_t kRightMargin = 8;
constexpr CColor kListBackground{28, 32, 40, 255};
constexpr CColor kListBorder{110, 120, 140, 255};
constexpr CColor kHighlight{70, 90, 125, 255};

}  // namespace

PopupListView::PopupListView(const PopupMenuRequest& request, Canvas& measuring,
                             int32_t anchorWidth)
    : request_(request) {
  itemHeight_ = static_cast<int32_t>(std::ceil(fontPixelHeight(request.fontId))) + kItemPadding;
  int32_t widest = 0;
  for (const std::string& item : request.items)
    widest = std::max(widest, measuring.textWidth(item, request.fontId));
  // At least 22 even when every text is empty, so itemAt can divide by it.
  columnWidth_ = std::max(kCheckColumn + widest + kRightMargin, anchorWidth);
}

int32_t PopupListView::itemAt(int32_t x, int32_t y) const {
  // Integer division truncates toward zero, so x = -3 would otherwise count as column 0.
  if (x < 0 || y < 0) return -1;
  const int32_t column = x / columnWidth_;
  const int32_t row = y / itemHeight_;
  // Below the last row the formula would run into the next column: with 4 rows, row 4 of column 0
  // would give item 4, the top of column 1.
  if (row >= rows_) return -1;
  const int32_t item = column * rows_ + row;
  // The last column may be partly filled: with 10 items in 4 rows, column 2 row 3 gives 11, which
  // is no entry.
  return item < itemCount() ? item : -1;
}

void PopupListView::paint(Canvas& canvas, int32_t highlighted) const {
  // Rounds up, so 10 items in 4 rows take 3 columns.
  const int32_t columns = (itemCount() + rows_ - 1) / rows_;
  const CRect whole(0, 0, columns * columnWidth_, rows_ * itemHeight_);
  canvas.fillRect(whole, kListBackground);
  for (int32_t item = 0; item < itemCount(); ++item) {
    const CRect cell = CRect::fromSize((item / rows_) * columnWidth_, (item % rows_) * itemHeight_,
                                       columnWidth_, itemHeight_);
    if (item == highlighted) canvas.fillRect(cell, kHighlight);
    // The checked list may be shorter than the items; entries past its end count as unchecked.
    const bool checked =
        item < static_cast<int32_t>(request_.checked.size()) && request_.checked[item];
    if (checked) {
      // A tick: down to the bottom of its box, then up to the top right.
      const int32_t middle = cell.top + itemHeight_ / 2;
      canvas.line(CPoint(cell.left + 3, middle), CPoint(cell.left + 6, middle + 3),
                  request_.fontColour);
      canvas.line(CPoint(cell.left + 6, middle + 3), CPoint(cell.left + 11, middle - 3),
                  request_.fontColour);
    }
    CRect text = cell;
    text.left += kCheckColumn;
    canvas.drawText(request_.items[item], text, kLeftText, request_.fontId, request_.fontColour);
  }
  // Drawn last, or the highlight band would cover the border.
  canvas.frameRect(whole, kListBorder);
}
