#pragma once
// The page background where no control is: a right click there opens the zoom menu ("100 %",
// "150 %", "200 %", the current one checked) and reports the choice. It is the first view of
// its page, so every control added later lies above it and takes its own presses; the wheel,
// which a page hands to the first view under the pointer, is passed on to the control there.
//
// User-interface thread.

#include <cstdint>
#include <functional>

#include "gui/CView.h"

class ZoomMenuArea : public CView {
 public:
  using ZoomChosen = std::function<void(int32_t percent)>;

  ZoomMenuArea(const CRect& size, ZoomChosen chosen, std::function<int32_t()> currentPercent);

  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

 private:
  ZoomChosen chosen_;
  std::function<int32_t()> currentPercent_;
};
