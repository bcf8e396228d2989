/*
 * Adds a visibility flag and an edit bracket to the stock option menu.
 */
#include "editor/ParamMenu.h"

ParamMenu::ParamMenu(const CRect& size, CControlListener* listener, int32_t tag, bool visible,
                     CBitmap* background, CBitmap* clickBackground, int32_t style)
    : COptionMenu(size, listener, tag, background, clickBackground, style), visible_(visible) {}

void ParamMenu::draw(CDrawContext* context) {
  if (visible_) {
    COptionMenu::draw(context);
  } else {
    // Nothing is painted, yet the flag must be cleared or the hidden menu would stay marked for
    // redrawing.
    setDirty(false);
  }
}

void ParamMenu::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
  beginEdit();
  COptionMenu::mouse(context, where, buttons);
  endEdit();
}
