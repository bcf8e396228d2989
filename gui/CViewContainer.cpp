/*
 * Draws a tree of child views and passes presses and wheel turns to one of them. Each level shifts
 * the origin or the point by its own top left, so children work in local coordinates. Painting
 * runs through drawRect, which clips, draws the background and then the children in order, and
 * recurses into nested containers. The order of children_ decides both what is painted on top and
 * who gets a press.
 */
#include "gui/CViewContainer.h"

#include <algorithm>

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/Canvas.h"

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size), frame_(frame) {
  setBackground(background);
}

CViewContainer::~CViewContainer() {
  // No redraw on the way out: the frame may already be gone.
  for (CView* child : children_) {
    // A child with further references outlives the container, so its parent pointer is cleared
    // before the reference is given up.
    child->setParentView(nullptr);
    child->forget();
  }
  children_.clear();
  setBackground(nullptr);
}

void CViewContainer::addView(CView* view) {
  // A view already held is refused, because its one reference can be taken over only once.
  if (!view || isChild(view)) return;
  children_.push_back(view);
  view->setParentView(this);
  view->setDirty(true);
}

bool CViewContainer::removeView(CView* view, bool release) {
  auto found = std::find(children_.begin(), children_.end(), view);
  if (found == children_.end()) return false;
  CFrame* frame = getFrame();
  const bool shown = frame && frame->holdsView(view);
  // Done while the view still has its parent, because frameRect walks the parent chain to find the
  // area.
  if (shown) {
    frame->invalidate(view->frameRect());
    frame->viewRemoved(view);
  }
  children_.erase(found);
  view->setParentView(nullptr);
  if (release) view->forget();
  return true;
}

void CViewContainer::removeAll(bool release) {
  while (!children_.empty()) removeView(children_.back(), release);
}

bool CViewContainer::isChild(const CView* view) const {
  return std::find(children_.begin(), children_.end(), view) != children_.end();
}

CView* CViewContainer::getView(int32_t index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return children_[index];
}

void CViewContainer::setBackground(CBitmap* background) {
  // Setting the same picture again leaves its reference count and the dirty flag alone.
  if (background == background_) return;
  if (background) background->remember();
  if (background_) background_->forget();
  background_ = background;
  setDirty(true);
}

void CViewContainer::draw(CDrawContext* context) {
  drawRect(context, size_);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& area) {
  Canvas* canvas = context ? context->canvas() : nullptr;
  CRect visible = area.intersection(size_);
  if (!canvas || visible.isEmpty()) return;
  canvas->save();
  canvas->clip(visible);
  canvas->translate(size_.left, size_.top);
  // From parent to local coordinates: with the container at (10, 20), the area (30, 40, 60, 70)
  // becomes (20, 20, 50, 50).
  visible.offset(-size_.left, -size_.top);
  if (background_) background_->draw(context, CRect(0, 0, size_.width(), size_.height()));
  for (CView* child : children_) {
    const CRect part = visible.intersection(child->getViewSize());
    if (part.isEmpty()) continue;
    if (auto* container = dynamic_cast<CViewContainer*>(child)) {
      // A nested container clips, shifts the origin and clears its flag itself, so it needs no
      // save here.
      container->drawRect(context, part);
      continue;
    }
    // Each view is held to its own rectangle, so a partial repaint never leaves stray pixels.
    canvas->save();
    canvas->clip(part);
    child->draw(context);
    canvas->restore();
    // An overriding draw need not clear the flag, so it is cleared here.
    child->setDirty(false);
  }
  canvas->restore();
  dirty_ = false;
}

void CViewContainer::update(CDrawContext* context) {
  if (dirty_) {
    draw(context);
    return;
  }
  for (CView* child : children_) {
    if (!child->isDirty()) continue;
    if (auto* container = dynamic_cast<CViewContainer*>(child)) {
      Canvas* canvas = context ? context->canvas() : nullptr;
      if (!canvas) continue;
      canvas->save();
      // The nested container expects an origin in its parent's coordinates, which are this
      // container's local ones. The other branch shifts the rectangle instead, because drawRect
      // translates by itself.
      canvas->translate(size_.left, size_.top);
      container->update(context);
      canvas->restore();
    } else {
      // What lies beneath a view (background, earlier siblings) is drawn again with it.
      CRect area = child->getViewSize();
      area.offset(size_.left, size_.top);
      drawRect(context, area);
    }
  }
}

void CViewContainer::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
  CPoint local = where;
  local.offset(-size_.left, -size_.top);
  // Backwards, since the child added last is painted on top.
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
    if ((*child)->getMouseEnabled() && (*child)->getMouseableArea().pointInside(local)) {
      (*child)->mouse(context, local, buttons);
      return;
    }
  }
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance) {
  CPoint local = where;
  local.offset(-size_.left, -size_.top);
  for (CView* child : children_)
    if (child->getMouseEnabled() && child->getMouseableArea().pointInside(local))
      return child->onWheel(context, local, distance);
  return false;
}

bool CViewContainer::isDirty() const {
  return dirty_ || std::any_of(children_.begin(), children_.end(),
                               [](const CView* child) { return child->isDirty(); });
}

void CViewContainer::collectDirty(std::vector<CRect>& rects) const {
  for (const CView* child : children_) {
    auto* container = dynamic_cast<const CViewContainer*>(child);
    // A container that is dirty itself is reported as one whole rectangle; a clean one is searched
    // for dirty descendants.
    if (container && !container->dirty_)
      container->collectDirty(rects);
    else if (child->isDirty() && !child->getViewSize().isEmpty())
      rects.push_back(child->frameRect());
  }
}
