/*
 * Turns a pointer position into a cell's value, and a value back into the cell to light, for cells
 * numbered row by row or column by column. The base's drag loop calls valueFromPoint; draw goes
 * the other way, through selectedCell and cellRect, and copies that cell from the bitmap's lower
 * half.
 */
#include "editor/GridSelector.h"

#include <algorithm>

#include "gui/CBitmap.h"

GridSelector::GridSelector(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t columns, int32_t rows, bool rowMajor, CBitmap* bitmap,
                           bool hideSelection)
    : MultiValueControl(size, listener, tag),
      bitmap_(bitmap),
      columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      rowMajor_(rowMajor),
      hideSelection_(hideSelection),
      cellWidth_(std::max(size.width() / columns_, 1)),
      cellHeight_(std::max(size.height() / rows_, 1)) {
  type_ = kGridView;
}

float GridSelector::valueFromPoint(const CPoint& point) {
  // Outside the grid the pending value stands, so a drag that leaves it keeps the last cell.
  if (!size_.pointInside(point)) return entry(0).pending;
  const int32_t column = (point.x - size_.left - 1) / cellWidth_;
  const int32_t row = (point.y - size_.top - 1) / cellHeight_;
  const int32_t index = rowMajor_ ? row * columns_ + column : column * rows_ + row;
  const int32_t last = columns_ * rows_ - 1;
  if (last <= 0) return 0.0f;
  return std::clamp(static_cast<float>(index) / static_cast<float>(last), 0.0f, 1.0f);
}

int32_t GridSelector::selectedCell(float value) const {
  // The factor 0.99 keeps value 1 below the cell count: with 4 x 2 cells, 1.0 gives 7.92, cell 7,
  // and 3/7 gives 3.39, cell 3.
  return static_cast<int32_t>(value * columns_ * rows_ * 0.99f);
}

CRect GridSelector::cellRect(int32_t cell) const {
  const int32_t row = rowMajor_ ? cell / columns_ : cell % rows_;
  const int32_t column = rowMajor_ ? cell % columns_ : cell / rows_;
  return CRect::fromSize(size_.left + column * cellWidth_, size_.top + row * cellHeight_,
                         cellWidth_, cellHeight_);
}

void GridSelector::draw(CDrawContext* context) {
  MultiValueControl::draw(context);
  if (!bitmap_) return;
  bitmap_->draw(context, size_, CPoint(0, 0));
  if (hideSelection_) return;
  const CRect cell = cellRect(selectedCell(entry(0).value));
  bitmap_->draw(context, cell,
                CPoint(cell.left - size_.left, size_.height() + cell.top - size_.top));
}
