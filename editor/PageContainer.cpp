#include "editor/PageContainer.h"

#include "gui/CFrame.h"
#include "gui/Canvas.h"

PageContainer::PageContainer(int32_t x, int32_t y, int32_t width, int32_t height, CFrame* frame,
                             CBitmap* background, bool offscreen)
    : CViewContainer(CRect::fromSize(x, y, width, height), frame, background),
      offscreen_(offscreen) {}

void PageContainer::drawRect(CDrawContext* context, const CRect& area) {
  CViewContainer::drawRect(context, area);
  Canvas* canvas = context ? context->canvas() : nullptr;
  const CRect visible = area.intersection(size_);
  if (!drawCallback_ || !canvas || visible.isEmpty()) return;
  canvas->save();
  canvas->clip(visible);
  canvas->translate(size_.left, size_.top);
  drawCallback_(context);
  canvas->restore();
}

// The host's wheel carries no position of its own: the pointer is read from the frame.
bool PageContainer::onWheel(CDrawContext* context, const CPoint& /*where*/, float distance) {
  CFrame* frame = getFrame();
  if (!frame) return false;
  CPoint pointer;
  frame->getCurrentMouseLocation(pointer);
  CPoint inPage = frameToParent(pointer);
  inPage.offset(-size_.left, -size_.top);
  for (CView* child : children_)
    if (child->getMouseableArea().pointInside(inPage))
      return child->onWheel(context, inPage, distance);
  return false;
}
