/*
 * Connects a control to its background picture and, through its frame, to the editor and the
 * window. Edit brackets and idle calls travel from control to frame to editor or window, and do
 * nothing while the control has no frame.
 */
#include "gui/CControl.h"

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), tag_(tag), listener_(listener) {
  setBackground(background);
}

CControl::~CControl() {
  // Gives back the reference taken by the last setBackground.
  setBackground(nullptr);
}

void CControl::setBackground(CBitmap* background) {
  if (background == background_) return;
  if (background) background->remember();
  if (background_) background_->forget();
  background_ = background;
}

void CControl::getMousePosition(CDrawContext* context, CPoint& point) {
  if (context)
    context->getMouseLocation(point);
  else if (CFrame* frame = getFrame())
    frame->getCurrentMouseLocation(point);
  // Both sources report frame coordinates, so the conversion to the parent's is shared here.
  point = frameToParent(point);
}

void CControl::doIdleStuff() {
  if (CFrame* frame = getFrame()) frame->doIdleStuff();
}

void CControl::beginEdit() {
  CFrame* frame = getFrame();
  if (frame && frame->getEditor()) frame->getEditor()->beginEdit(tag_);
}

void CControl::endEdit() {
  CFrame* frame = getFrame();
  if (frame && frame->getEditor()) frame->getEditor()->endEdit(tag_);
}
