/*
 * Paints a parameter's text over its piece of the page picture, and lets a click mirror the value
 * when mouse input has been enabled.
 */
#include "editor/TextDisplay.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

TextDisplay::TextDisplay(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* pageBackground, int32_t fontId, const CColor& fontColour,
                         int32_t alignment)
    : MultiValueControl(size, listener, tag),
      pageBackground_(pageBackground),
      fontId_(fontId),
      fontColour_(fontColour),
      alignment_(alignment) {
  showsText_ = true;
  setMouseEnabled(false);
}

void TextDisplay::draw(CDrawContext* context) {
  // The background goes first to cover the previous text; its source offset equals the view's
  // corner, so the patch lines up with the page.
  if (pageBackground_) pageBackground_->draw(context, size_, size_.topLeft());
  context->setFontColor(fontColour_);
  context->setFont(fontId_);
  context->drawString(text_.c_str(), size_, false, alignment_);
  MultiValueControl::draw(context);
}

void TextDisplay::mouse(CDrawContext* context, CPoint& /*where*/, int32_t /*buttons*/) {
  if (!getMouseEnabled()) return;
  // A value of 0.25 becomes 0.75, while 0.5 stays as it is.
  entry0().pending = 1.0f - entry0().value;
  report(context);
}
