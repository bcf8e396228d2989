/*
 * Converts pointer positions to a knob value and the shown value to a film-strip frame. The base's
 * drag loop calls valueFromPoint, which reads the circular flag on each call, so a mode change
 * takes effect even during a drag.
 */
#include "editor/KnobControl.h"

#include <algorithm>
#include <cmath>

#include "gui/CBitmap.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kGapJump = 0.7f;
}  // namespace

// With a 300 degree range valuePerRadian_ is about 0.191, so 5.236 radians of travel give 1. With
// start angle 0 the offset is 2.618, which puts the top of the knob at 0.5.
KnobControl::KnobControl(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* filmStrip, int32_t frameCount, float rangeAngle, float startAngle,
                         bool singleColumn)
    : MultiValueControl(size, listener, tag),
      fullCircle_(rangeAngle >= 359.99f),
      filmStrip_(filmStrip),
      rangeAngle_(rangeAngle),
      valuePerRadian_(360.0f / (rangeAngle * kTwoPi)),
      angleOffset_(startAngle / 360.0f * kTwoPi + kScaleStartRadians),
      singleColumn_(singleColumn),
      frameCount_(std::max(frameCount, 1)) {
  type_ = kKnobView;
  while (angleOffset_ < 0.0f) angleOffset_ += kTwoPi;
  while (angleOffset_ >= kTwoPi) angleOffset_ -= kTwoPi;
}

float KnobControl::valueFromPoint(const CPoint& point) {
  return isCircular() ? circularValue(point) : linearValue(point);
}

float KnobControl::circularValue(const CPoint& point) {
  const int32_t dx = point.x - size_.left - size_.width() / 2;
  const int32_t dy = point.y - size_.top - size_.height() / 2;
  // The centre has no angle, so the pending value stays.
  if (dx == 0 && dy == 0) return entry0().pending;
  const float angle = std::atan2(static_cast<float>(dx), static_cast<float>(-dy));
  const float value = std::clamp((angle + angleOffset_) * valuePerRadian_, 0.0f, 1.0f);
  // Near the gap a small movement swings from one end to the other: a knob shown at 0.1 refuses
  // 0.9 and stays at 0.1.
  if (!fullCircle_ && std::fabs(value - entry0().value) > kGapJump) return entry0().value;
  return value;
}

float KnobControl::linearValue(const CPoint& point) {
  // Relative to the press that mouse() recorded: 60 pixels up adds 0.25. A full-circle knob then
  // wraps, 1.1 becoming 0.1, instead of stopping at the ends.
  float value = startValue_ + (startPoint_.y - point.y) / (2.0f * dragRange_);
  if (!fullCircle_) return std::clamp(value, 0.0f, 1.0f);
  while (value > 1.0f) value -= 1.0f;
  while (value < 0.0f) value += 1.0f;
  return value;
}

int32_t KnobControl::frameIndex(float value) const {
  // The small addition lets a product such as 28.9999 count as frame 29 despite truncation.
  const int32_t frame = static_cast<int32_t>(value * (frameCount_ - 1) + 0.001f);
  return std::clamp(frame, 0, frameCount_ - 1);
}

CPoint KnobControl::frameSource(float value) const {
  const int32_t frame = frameIndex(value);
  if (singleColumn_) return CPoint(0, frame * size_.height());
  // Rounded up so that a partly filled last column fits: 63 frames make 13 rows, and frame 20 lies
  // in column 1, row 7.
  const int32_t rows = (frameCount_ + kStripColumns - 1) / kStripColumns;
  return CPoint(frame / rows * size_.width(), frame % rows * size_.height());
}

void KnobControl::draw(CDrawContext* context) {
  MultiValueControl::draw(context);
  if (filmStrip_) filmStrip_->draw(context, size_, frameSource(entry(0).value));
}
