#pragma once
// A film-strip knob. Circular movement follows the pointer's angle around the centre (0 at
// the start of the scale, rising clockwise over `rangeAngle` degrees; a jump of more than 0.7
// across the scale's gap is ignored); linear movement follows the vertical drag, 240 pixels
// for the whole range. The frame shown is value x (frameCount - 1), taken from one column or
// from five columns filled column by column.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"

class CBitmap;

class KnobControl : public MultiValueControl {
 public:
  static constexpr int32_t kStripColumns = 5;
  // Where the scale starts: 150 degrees counter-clockwise from the top (seven o'clock).
  static constexpr float kScaleStartRadians = 2.618f;

  KnobControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* filmStrip,
              int32_t frameCount, float rangeAngle, float startAngle, bool singleColumn);

  float valueFromPoint(const CPoint& point) override;
  void draw(CDrawContext* context) override;

  virtual float circularValue(const CPoint& point);
  virtual float linearValue(const CPoint& point);

  int32_t frameIndex(float value) const;
  // Top left of the frame for `value` inside the film strip.
  CPoint frameSource(float value) const;

 private:
  float dragRange_ = 120.0f;
  bool fullCircle_;
  CBitmap* filmStrip_;
  float rangeAngle_;
  float valuePerRadian_;
  float angleOffset_;
  bool singleColumn_;
  int32_t frameCount_;
};
