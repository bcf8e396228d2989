#pragma once
// One page of the editor: its background picture with its controls drawn over it in the order
// they were added, then the draw callback when one is set. The page owns its controls. The
// wheel goes to the first control under the pointer, as the frame reports it.
//
// User-interface thread.

#include <cstdint>
#include <functional>

#include "gui/CViewContainer.h"

class PageContainer : public CViewContainer {
 public:
  using DrawCallback = std::function<void(CDrawContext*)>;

  // offscreen: the page is composed in a buffer before it reaches the window (the main page).
  PageContainer(int32_t x, int32_t y, int32_t width, int32_t height, CFrame* frame,
                CBitmap* background, bool offscreen);

  void draw(CDrawContext* context) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

  void setDrawCallback(DrawCallback callback) { drawCallback_ = std::move(callback); }
  bool isOffscreen() const { return offscreen_; }

 private:
  bool offscreen_;
  DrawCallback drawCallback_;
};
