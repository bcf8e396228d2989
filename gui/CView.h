#pragma once
// The base of everything on a frame: a rectangle in its parent's coordinates, a mouse area
// (the same rectangle unless set), a dirty flag that the frame's idle turns into a redraw of
// just that rectangle, and reference counting (a view starts with one reference; the
// container it is added to takes that one over and forgets it when the view is removed with
// release or the container goes).
//
// User-interface thread.

#include <cstdint>

#include "gui/CDrawContext.h"
#include "gui/CPoint.h"
#include "gui/CRect.h"

class CFrame;
class CViewContainer;

class CView {
 public:
  explicit CView(const CRect& size);
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  // Draws the whole view; `context` is placed so that the view's rectangle is in parent
  // coordinates.
  virtual void draw(CDrawContext* context);
  // Draws only when dirty (the toolkit calls this from its idle).
  virtual void update(CDrawContext* context);
  // A button went down at `where` (parent coordinates) with `buttons` (MouseButtons.h flags).
  // The view may run its own loop (reading the buttons from the context and calling
  // doIdleStuff) until they are released.
  virtual void mouse(CDrawContext* context, CPoint& where, int32_t buttons);
  // A wheel turn of `distance` steps (positive away from the user) at `where` (parent
  // coordinates). True when the view used it.
  virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);

  virtual bool isDirty() const { return dirty_; }
  virtual void setDirty(bool state = true);
  virtual void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
  bool getMouseEnabled() const { return mouseEnabled_; }

  const CRect& getViewSize() const { return size_; }
  // Moves or resizes the view; the mouse area follows when it was the view's rectangle.
  virtual void setViewSize(const CRect& size);
  const CRect& getMouseableArea() const { return mouseArea_; }
  void setMouseableArea(const CRect& area) { mouseArea_ = area; }

  CViewContainer* getParentView() const { return parent_; }
  CFrame* getFrame() const;
  // Called by a container when the view is added to it (or removed, with null).
  virtual void setParentView(CViewContainer* parent) { parent_ = parent; }

  // The view's rectangle in the frame's coordinates.
  CRect frameRect() const;
  // A frame position in this view's parent coordinates.
  CPoint frameToParent(const CPoint& framePoint) const;

  void remember() { ++references_; }
  void forget();
  int32_t references() const { return references_; }

 protected:
  virtual ~CView() = default;

  CRect size_;
  CRect mouseArea_;
  bool dirty_ = true;
  bool mouseEnabled_ = true;

 private:
  CViewContainer* parent_ = nullptr;
  int32_t references_ = 1;
};
