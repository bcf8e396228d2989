#pragma once
// A parameter's display text with two step arrows. A press on an arrow steps the parameter
// (again about every 200 ms while held); a press on the text drags the value by the pointer's
// height against the text's middle, 160 pixels for the whole range. Drawn over the part of the
// page picture beneath it.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"
#include "gui/CColor.h"

class ValueSpinner : public MultiValueControl {
 public:
  static constexpr float kValuePerPixel = 0.00625f;

  ValueSpinner(const CRect& size, CControlListener* listener, int32_t tag, const CRect& textRect,
               const CRect& stepUpRect, const CRect& stepDownRect, CBitmap* pageBackground,
               int32_t fontId, const CColor& fontColour);

  void draw(CDrawContext* context) override;
  float valueFromPoint(const CPoint& point) override;
  void setViewSize(const CRect& size) override;

  const CRect& textRect() const { return textRect_; }
  const CRect& stepUpRect() const { return stepUpRect_; }
  const CRect& stepDownRect() const { return stepDownRect_; }

 private:
  CRect textRect_;
  CRect stepUpRect_;
  CRect stepDownRect_;
  CBitmap* pageBackground_;
  int32_t fontId_;
  CColor fontColour_;
};
