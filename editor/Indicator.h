#pragma once
// A two-frame lamp: the lower frame when its value is above zero. Ignores the mouse.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"

class Indicator : public MultiValueControl {
 public:
  static constexpr float kLitAbove = 0.00001f;

  Indicator(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* bitmap);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext*, CPoint&, int32_t) override {}

  bool isLit() const { return entry(0).value > kLitAbove; }

 private:
  CBitmap* bitmap_;
};
