#pragma once
// A parameter's display text over the part of the page picture beneath it. Created with mouse
// input off; when it is on, a click flips the value (1 - value).
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"
#include "gui/CColor.h"

class TextDisplay : public MultiValueControl {
 public:
  TextDisplay(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* pageBackground,
              int32_t fontId, const CColor& fontColour, int32_t alignment);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

 private:
  CBitmap* pageBackground_;
  int32_t fontId_;
  CColor fontColour_;
  int32_t alignment_;
};
