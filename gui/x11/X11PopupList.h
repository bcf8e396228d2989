#pragma once
// The option menu's pop-up list on X11: an override-redirect top-level window on the editor's
// connection, placed by placePopup at the menu, drawn with the request's font and colour (the
// current entry highlighted, checked entries marked) through a back buffer. Once mapped it grabs
// the pointer and the keyboard, so a click outside closes it; Escape closes it too; a click on an
// entry (or a release over one after dragging into the list) chooses it; Up, Down and Return choose
// by keyboard. X11Window runs the event loop and hands the list its events.
//
// User-interface thread.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

#include "gui/PopupListChoice.h"
#include "gui/PopupListView.h"
#include "gui/PopupMenuRequest.h"

class X11BackBuffer;

class X11PopupList {
 public:
  // anchorLeft .. anchorBottom: the menu's rectangle on the root window, device pixels.
  X11PopupList(Display* display, const PopupMenuRequest& request, int32_t anchorLeft,
               int32_t anchorTop, int32_t anchorRight, int32_t anchorBottom, double scale);
  ~X11PopupList();
  X11PopupList(const X11PopupList&) = delete;
  X11PopupList& operator=(const X11PopupList&) = delete;

  Window window() const { return window_; }
  bool isOpen() const { return choice_.isOpen(); }
  int32_t choice() const { return choice_.choice(); }  // -1: closed without a choice

  void handle(XEvent& event);

 private:
  void grabInput();
  void paint();
  // The item under a point of the list window (device pixels); -1 outside the items.
  int32_t itemAt(int32_t x, int32_t y) const;

  Display* display_;
  double scale_;
  PopupListView view_;
  Window window_ = 0;
  GC copyContext_ = nullptr;
  std::unique_ptr<X11BackBuffer> picture_;
  PopupListChoice choice_;
  bool grabbed_ = false;
};
