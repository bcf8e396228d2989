#pragma once
// The frame's window on X11: a child of the host's parent window on the editor's own Display
// connection, so the host's connection and event loop are never touched. Drawing goes through
// a back buffer (X11BackBuffer): invalidated rectangles are painted there through CairoCanvas
// and only they are put on the window; an exposed area is put again from it. Events are read only
// when the frame asks (processEvents, from the editor's idle and from inside mouse loops), and the
// buttons and pointer are read from the server (XQueryPointer), so a mouse loop ends even when
// the release event was never seen. The destructor releases every X resource it made.
//
// User-interface thread.

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "gui/PlatformWindow.h"

class CFrame;
class X11BackBuffer;

class X11Window : public PlatformWindow {
 public:
  // parent: the host's window id as a pointer. Without a display or a valid parent the window
  // is invalid and every call does nothing.
  X11Window(CFrame& frame, void* parent, int32_t width, int32_t height, double scale);
  ~X11Window() override;

  bool isValid() const override { return window_ != 0; }
  uintptr_t systemWindow() const override { return window_; }
  void setSize(int32_t width, int32_t height, double scale) override;
  void invalidate(const CRect& area) override;
  void flush() override;
  void processEvents() override;
  int32_t mouseButtons() override;
  CPoint mousePosition() override;
  void waitMilliseconds(uint32_t milliseconds) override;
  uint32_t doubleClickMilliseconds() const override { return doubleClickMilliseconds_; }
  int32_t showPopup(const PopupMenuRequest& request) override;

 private:
  void makeBackBuffer();
  void closeConnection();
  void dispatch(XEvent& event);
  // MouseButtons.h flags from the server's button and modifier state.
  int32_t buttonFlags(unsigned int state) const;
  int32_t buttonFlag(unsigned int button) const;
  int32_t modifierFlags(unsigned int state) const;
  CPoint toLayout(int x, int y) const;
  CRect toDevice(const CRect& area) const;

  CFrame& frame_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC copyContext_ = nullptr;
  std::unique_ptr<X11BackBuffer> backBuffer_;
  bool painted_ = false;  // the back buffer holds the whole picture
  int32_t deviceWidth_ = 0;
  int32_t deviceHeight_ = 0;
  double scale_;
  std::vector<CRect> invalid_;  // layout pixels
  uint32_t doubleClickMilliseconds_;
};
