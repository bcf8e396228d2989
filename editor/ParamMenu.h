#pragma once
// The item list of a list parameter as an option menu: it shows the current item over its
// background picture, and a click opens the list with the current item checked. Choosing an
// item reports to the tag's ControlLink; the choice is bracketed by the host's edit calls.
// A menu whose visible flag is off draws nothing.
//
// User-interface thread.

#include <cstdint>

#include "gui/COptionMenu.h"

class ParamMenu : public COptionMenu {
 public:
  ParamMenu(const CRect& size, CControlListener* listener, int32_t tag, bool visible,
            CBitmap* background, CBitmap* clickBackground, int32_t style);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

  bool isVisible() const { return visible_; }

 private:
  bool visible_;
};
