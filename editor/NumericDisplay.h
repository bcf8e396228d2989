#pragma once
// A parameter's number formatted by the display itself: min + value x (max - min) with the
// parameter's decimals (its curve not applied), or, with a semitone range n, the offset
// n x (2 value - 1) semitones as "s:cc" (semitones and cents). Dragging measures from the
// display's middle: 300 pixels for the whole range, or in the semitone form an accelerated
// number of cents per pixel.
//
// User-interface thread.

#include <cstdint>
#include <string>

#include "editor/MultiValueControl.h"
#include "gui/CColor.h"
#include "gui/FontIds.h"
#include "modules/ParamInfo.h"

class NumericDisplay : public MultiValueControl {
 public:
  static constexpr float kPixelsForRange = 300.0f;

  NumericDisplay(const CRect& size, CControlListener* listener, int32_t tag,
                 CBitmap* pageBackground, const ParamInfo& info);

  virtual void setFont(int32_t fontId) { fontId_ = fontId; }
  virtual void setFontColour(const CColor& colour) { fontColour_ = colour; }
  virtual void setFillColour(const CColor& colour) { fillColour_ = colour; }
  virtual void setAlignment(int32_t alignment) { alignment_ = alignment; }
  void setSemitoneRange(int32_t semitones);
  int32_t semitoneRange() const { return semitoneRange_; }

  void draw(CDrawContext* context) override;
  float valueFromPoint(const CPoint& point) override;

  std::string displayText(float value) const;
  // Cents for a pointer `distance` pixels from the middle: faster the farther away.
  static int32_t acceleratedCents(int32_t distance);

 private:
  CBitmap* pageBackground_;
  ParamInfo info_;
  int32_t fontId_ = kFontSmall;
  CColor fontColour_;
  CColor fillColour_;
  int32_t alignment_ = kCenterText;
  int32_t semitoneRange_ = 0;
};
