/*
 * Draws a page through the base container and then runs the optional callback, whose painting
 * therefore lies over the controls. Wheel events reach at most one child, chosen by the pointer
 * the frame reports.
 */
#include "editor/PageContainer.h"

#include "gui/CFrame.h"

PageContainer::PageContainer(int32_t x, int32_t y, int32_t width, int32_t height, CFrame* frame,
                             CBitmap* background, bool offscreen)
    : CViewContainer(CRect::fromSize(x, y, width, height), frame, background),
      offscreen_(offscreen) {}

void PageContainer::draw(CDrawContext* context) {
  CViewContainer::draw(context);
  if (drawCallback_) drawCallback_(context);
}

// The host's wheel carries no position of its own: the pointer is read from the frame.
bool PageContainer::onWheel(CDrawContext* context, const CPoint& /*where*/, float distance) {
  CFrame* frame = getFrame();
  if (!frame) return false;
  CPoint pointer;
  frame->getCurrentMouseLocation(pointer);
  CPoint inPage = frameToParent(pointer);
  // Subtracting the page's origin gives the page-relative point that the children's areas are
  // tested against: on a page at left 100, x 130 becomes 30.
  inPage.offset(-size_.left, -size_.top);
  for (CView* child : children_)
    if (child->getMouseableArea().pointInside(inPage))
      return child->onWheel(context, inPage, distance);
  return false;
}
