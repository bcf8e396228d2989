#pragma once
// What the option menu's pop-up list looks like, apart from the window it is shown in: the size
// of its entries, which entry lies under a point, and its picture (the entries in the request's
// font and colour, the highlighted one on a lighter band, checked ones with a tick, a border).
// Each window system's list window places it with placePopup and draws it through its canvas.

#include <cstdint>

#include "gui/PopupMenuRequest.h"

class Canvas;

class PopupListView {
 public:
  // measuring: a canvas at the list's scale, for the widths of the entries. anchorWidth: the
  // menu's width in layout pixels, the narrowest the list is.
  PopupListView(const PopupMenuRequest& request, Canvas& measuring, int32_t anchorWidth);

  int32_t itemCount() const { return static_cast<int32_t>(request_.items.size()); }
  int32_t itemHeight() const { return itemHeight_; }    // layout pixels
  int32_t columnWidth() const { return columnWidth_; }  // layout pixels
  // The rows of one column, as placePopup arranged them (at least 1).
  void setRows(int32_t rows) { rows_ = rows > 0 ? rows : 1; }

  // The entry under a point of the list (layout pixels); -1 outside the entries.
  int32_t itemAt(int32_t x, int32_t y) const;
  void paint(Canvas& canvas, int32_t highlighted) const;

 private:
  const PopupMenuRequest& request_;
  int32_t itemHeight_ = 0;
  int32_t columnWidth_ = 0;
  int32_t rows_ = 1;
};
