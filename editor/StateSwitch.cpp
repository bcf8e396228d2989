/*
 * Turns a normalized value into a film-strip frame and a click into the neighbouring value. With n
 * states the values lie 1 / (n - 1) apart, and both directions wrap around.
 */
#include "editor/StateSwitch.h"

#include <algorithm>

#include "gui/CBitmap.h"
#include "gui/MouseButtons.h"

StateSwitch::StateSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* filmStrip, int32_t states)
    : MultiValueControl(size, listener, tag), filmStrip_(filmStrip), states_(states) {
  type_ = kSwitchView;
}

int32_t StateSwitch::frameIndex(float value) const {
  if (states_ < 2) return 0;
  // The small addend keeps truncation from losing a state to rounding: with four states, 0.6666 *
  // 3 = 1.9998 becomes 2.0008 and gives frame 2.
  return std::clamp(static_cast<int32_t>(value * (states_ - 1) + 0.001f), 0, states_ - 1);
}

void StateSwitch::draw(CDrawContext* context) {
  MultiValueControl::draw(context);
  if (filmStrip_)
    filmStrip_->draw(context, size_, CPoint(0, frameIndex(entry(0).value) * size_.height()));
}

void StateSwitch::mouse(CDrawContext* context, CPoint& /*where*/, int32_t buttons) {
  entry0().sent = entry0().value;
  stepUp_ = stepDown_ = false;
  // A single state has nowhere to go, and the step below would divide by zero.
  if (states_ < 2) return;
  const float step = 1.0f / static_cast<float>(states_ - 1);
  const float value = entry0().value;
  float next;
  if (buttons & kLButton)
    next = value > 0.99f ? 0.0f : value + step;
  else
    next = value < 0.01f ? 1.0f : value - step;
  beginEdit();
  entry0().pending = std::clamp(next, 0.0f, 1.0f);
  report(context);
  endEdit();
}
