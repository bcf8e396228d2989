/*
 * Keeps a view's redraw flag, geometry and reference count. The rectangle is stored relative to
 * the parent, so frame positions are worked out by walking the parent chain on each call.
 */
#include "gui/CView.h"

#include "gui/CFrame.h"
#include "gui/CViewContainer.h"

CView::CView(const CRect& size) : size_(size), mouseArea_(size) {}

void CView::draw(CDrawContext* /*context*/) {
  dirty_ = false;
}

void CView::update(CDrawContext* context) {
  if (!isDirty()) return;
  draw(context);
  setDirty(false);
}

void CView::mouse(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {}

bool CView::onWheel(CDrawContext* /*context*/, const CPoint& /*where*/, float /*distance*/) {
  return false;
}

void CView::setDirty(bool state) {
  dirty_ = state;
}

void CView::setViewSize(const CRect& size) {
  // The place it leaves shows what lies beneath it again.
  if (CFrame* frame = getFrame(); frame && frame->holdsView(this)) frame->invalidate(frameRect());
  // Compared before size_ changes, so a mouse area set apart from the rectangle stays as it was.
  if (mouseArea_ == size_) mouseArea_ = size;
  size_ = size;
  setDirty(true);
}

CFrame* CView::getFrame() const {
  // Starts at the view itself, so a container with its own frame answers for itself.
  for (const CView* view = this; view; view = view->parent_)
    if (auto* container = dynamic_cast<const CViewContainer*>(view))
      if (CFrame* frame = container->ownFrame()) return frame;
  return nullptr;
}

CRect CView::frameRect() const {
  CRect rect = size_;
  // Left edges 5, 10 and 100 up the chain add up to 115.
  for (const CViewContainer* parent = parent_; parent; parent = parent->getParentView())
    rect.offset(parent->getViewSize().left, parent->getViewSize().top);
  return rect;
}

CPoint CView::frameToParent(const CPoint& framePoint) const {
  CPoint point = framePoint;
  for (const CViewContainer* parent = parent_; parent; parent = parent->getParentView())
    point.offset(-parent->getViewSize().left, -parent->getViewSize().top);
  return point;
}

void CView::forget() {
  // The caller must not touch the view after giving up the last reference.
  if (--references_ <= 0) delete this;
}
