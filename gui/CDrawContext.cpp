/*
 * Passes a view's drawing calls to the canvas with the colours, font and pen position held here.
 * Without a canvas drawing is skipped, while text widths and mouse state can still be asked for,
 * since those come from the font measure and the frame.
 */
#include "gui/CDrawContext.h"

#include "gui/CFrame.h"
#include "gui/Canvas.h"

CDrawContext::CDrawContext(CFrame* frame, Canvas* canvas) : frame_(frame), canvas_(canvas) {}

void CDrawContext::setFont(int32_t fontId, int32_t /*size*/, int32_t /*style*/) {
  fontId_ = fontId;
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, int32_t align) {
  if (!canvas_) return;
  // The fill comes first so that the text lands on top; a null text still gets its filled
  // rectangle.
  if (opaque) canvas_->fillRect(rect, fillColour_);
  if (text) canvas_->drawText(text, rect, align, fontId_, fontColour_);
}

int32_t CDrawContext::getStringWidth(const char* text) {
  if (!text) return 0;
  // Outside a paint the width is still asked for (layout of a control before its first draw).
  return canvas_ ? canvas_->textWidth(text, fontId_) : measureTextWidth(text, fontId_);
}

void CDrawContext::fillRect(const CRect& rect) {
  if (canvas_) canvas_->fillRect(rect, fillColour_);
}

void CDrawContext::drawRect(const CRect& rect) {
  if (canvas_) canvas_->frameRect(rect, frameColour_);
}

void CDrawContext::lineTo(const CPoint& point) {
  if (canvas_) canvas_->line(pen_, point, frameColour_);
  // The pen moves even without a canvas, so a following lineTo starts where this one ended.
  pen_ = point;
}

int32_t CDrawContext::getMouseButtons() {
  return frame_ ? frame_->getMouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& point) {
  if (frame_)
    frame_->getCurrentMouseLocation(point);
  else
    point = CPoint();
}
