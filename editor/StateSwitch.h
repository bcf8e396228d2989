#pragma once
// A film-strip switch with one frame per value of its parameter, stacked vertically. A left
// click goes to the next value (after the last: the first), any other button to the previous
// (before the first: the last). No dragging.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"

class StateSwitch : public MultiValueControl {
 public:
  StateSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* filmStrip,
              int32_t states);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

  int32_t states() const { return states_; }
  int32_t frameIndex(float value) const;

 private:
  CBitmap* filmStrip_;
  int32_t states_;
};
