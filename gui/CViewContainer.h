#pragma once
// A view holding child views, drawn over its background picture in the order they were added.
// Children's rectangles are in the container's own coordinates (its rectangle's top left is
// their origin). The container owns its children: it forgets each one when it is removed with
// release, or when the container is destroyed.
//
// User-interface thread.

#include <cstdint>
#include <vector>

#include "gui/CView.h"

class CBitmap;

class CViewContainer : public CView {
 public:
  CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);

  // Takes over the view's reference; null is ignored.
  virtual void addView(CView* view);
  // Takes the view off; with `release` it is forgotten, otherwise it survives and can be added
  // again. False when it is not a child.
  virtual bool removeView(CView* view, bool release = true);
  virtual void removeAll(bool release = true);
  bool isChild(const CView* view) const;
  int32_t getNbViews() const { return static_cast<int32_t>(children_.size()); }
  CView* getView(int32_t index) const;

  void setBackground(CBitmap* background);  // remembers the new, forgets the old
  CBitmap* getBackground() const { return background_; }
  // The container's own frame, for containers not (yet) added to one.
  void setFrame(CFrame* frame) { frame_ = frame; }
  CFrame* ownFrame() const { return frame_; }

  // Background, then every child.
  void draw(CDrawContext* context) override;
  // Redraws the dirty children only.
  void update(CDrawContext* context) override;
  // The topmost mouse-enabled child whose mouse area holds the point gets the press.
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  // The first child (in the order added) whose mouse area holds the point gets the wheel;
  // false when there is none.
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  bool isDirty() const override;

  // Draws the part of the container that lies in `area` (parent coordinates).
  virtual void drawRect(CDrawContext* context, const CRect& area);
  // The rectangles (frame coordinates) of dirty children, which are then marked clean once
  // drawn; the frame collects them for its redraw.
  void collectDirty(std::vector<CRect>& rects) const;

 protected:
  ~CViewContainer() override;

  std::vector<CView*> children_;
  CBitmap* background_ = nullptr;
  CFrame* frame_ = nullptr;
};
