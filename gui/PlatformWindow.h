#pragma once
// The window a frame lives in, as the toolkit sees it: one implementation per window system
// (X11Window, OffscreenWindow; a Win32 one later). The window owns its back buffer and paints
// through Canvas by calling CFrame::paint; it hands mouse, wheel and key events to the frame
// (CFrame::onMouseDown, onWheel, onKeyDown, onKeyUp). Sizes and positions are in layout
// pixels; the window is `scale` times larger in device pixels.
//
// User-interface thread; a window never calls into the frame from another thread.

#include <cstdint>

#include "gui/CPoint.h"
#include "gui/CRect.h"
#include "gui/PopupMenuRequest.h"

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  // False when the window could not be made (no display, no parent): the frame then draws
  // nothing and receives nothing.
  virtual bool isValid() const = 0;
  // The native window (X11 window id, HWND) for dialogs that need an owner; 0 for none.
  virtual uintptr_t systemWindow() const = 0;

  virtual void setSize(int32_t width, int32_t height, double scale) = 0;
  // The area is to be painted again at the next flush.
  virtual void invalidate(const CRect& area) = 0;
  // Paints every invalidated area into the back buffer and shows it.
  virtual void flush() = 0;
  // Reads the events the window system has for this window and hands them to the frame. During
  // a view's mouse loop (CFrame::inMouseLoop) button presses are not dispatched again.
  virtual void processEvents() = 0;

  virtual int32_t mouseButtons() = 0;  // MouseButtons.h flags held now
  virtual CPoint mousePosition() = 0;  // frame layout coordinates
  virtual void waitMilliseconds(uint32_t milliseconds) = 0;
  virtual uint32_t doubleClickMilliseconds() const { return 400; }

  // Shows the option menu's pop-up list at its anchor and returns the chosen item, or -1 when
  // it was closed by Escape or a click outside. Modal.
  virtual int32_t showPopup(const PopupMenuRequest& request) = 0;
};
