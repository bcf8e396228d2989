/*
 * Shows a value as text and translates the pointer into either an arrow press or a dragged value.
 * The three inner rectangles share the view's coordinate system and must move with it.
 */
#include "editor/ValueSpinner.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

ValueSpinner::ValueSpinner(const CRect& size, CControlListener* listener, int32_t tag,
                           const CRect& textRect, const CRect& stepUpRect,
                           const CRect& stepDownRect, CBitmap* pageBackground, int32_t fontId,
                           const CColor& fontColour)
    : MultiValueControl(size, listener, tag),
      textRect_(textRect),
      stepUpRect_(stepUpRect),
      stepDownRect_(stepDownRect),
      pageBackground_(pageBackground),
      fontId_(fontId),
      fontColour_(fontColour) {
  type_ = kValueSpinnerView;
  showsText_ = true;
}

void ValueSpinner::draw(CDrawContext* context) {
  if (pageBackground_) pageBackground_->draw(context, textRect_, textRect_.topLeft());
  context->setFontColor(fontColour_);
  context->setFont(fontId_);
  context->drawString(text_.c_str(), textRect_, false, kCenterText);
  MultiValueControl::draw(context);
}

float ValueSpinner::valueFromPoint(const CPoint& point) {
  stepUp_ = stepDown_ = false;
  if (stepUpRect_.pointInside(point)) {
    stepUp_ = true;
  } else if (stepDownRect_.pointInside(point)) {
    stepDown_ = true;
  } else {
    const int32_t middle = (textRect_.top + textRect_.bottom) / 2;
    // Vertical coordinates grow downwards, so moving up raises the value: 16 pixels above the
    // middle adds 16 * 0.00625 = 0.1 to the start value. The result is not limited to 0..1 here.
    return startValue_ + (middle - point.y) * kValuePerPixel;
  }
  // On an arrow only the step flag is set and the pending value is returned unchanged.
  return entry(0).pending;
}

void ValueSpinner::setViewSize(const CRect& size) {
  // The shift must be taken before the base class receives the new rectangle, while size_ still
  // holds the old one.
  const int32_t dx = size.left - size_.left;
  const int32_t dy = size.top - size_.top;
  textRect_.offset(dx, dy);
  stepUpRect_.offset(dx, dy);
  stepDownRect_.offset(dx, dy);
  MultiValueControl::setViewSize(size);
}
