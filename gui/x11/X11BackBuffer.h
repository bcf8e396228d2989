#pragma once
// The picture of a window on the client side: a cairo image surface its views paint into, and
// an XImage over the same pixels that puts finished parts of it on the window (so the window
// never shows a half-drawn area). cairo's Xlib surfaces are not used: in this cairo they keep
// their record of a connection alive after the connection closes, so every editor that opened
// would leak one.
//
// The window's visual must be TrueColor of depth 24 or 32 with 8-bit channels, which is what
// X servers offer today; isValid() says so.
//
// User-interface thread.

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>

#include "gui/CRect.h"

class X11BackBuffer {
 public:
  // width, height: device pixels (at least 1).
  X11BackBuffer(Display* display, Visual* visual, int depth, int32_t width, int32_t height);
  ~X11BackBuffer();
  X11BackBuffer(const X11BackBuffer&) = delete;
  X11BackBuffer& operator=(const X11BackBuffer&) = delete;

  bool isValid() const { return image_ != nullptr; }
  cairo_surface_t* surface() const { return surface_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Puts the area (device pixels, clipped to the buffer) at the same place on the drawable.
  void put(Drawable target, GC context, const CRect& area);

  // Whether pictures of this visual can be put as they are.
  static bool suitsVisual(const Visual* visual, int depth);

 private:
  Display* display_;
  int32_t width_;
  int32_t height_;
  cairo_surface_t* surface_ = nullptr;
  XImage* image_ = nullptr;  // over the surface's pixels; does not own them
};
