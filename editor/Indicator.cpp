/*
 * Draws the upper bitmap frame, or when lit the lower one, which starts one control height down.
 */
#include "editor/Indicator.h"

#include "gui/CBitmap.h"

Indicator::Indicator(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap)
    : MultiValueControl(size, listener, tag), bitmap_(bitmap) {}

void Indicator::draw(CDrawContext* context) {
  MultiValueControl::draw(context);
  if (bitmap_) bitmap_->draw(context, size_, CPoint(0, isLit() ? size_.height() : 0));
}
