#pragma once
// The picture of a window on the client side: a 32-bit top-down DIB section that GDI+ paints
// into (a Bitmap over the same premultiplied pixels) and that GDI copies onto the window, so the
// window never shows a half-drawn area.
//
// User-interface thread, inside a GdiplusSession.

#include <cstdint>
#include <functional>
#include <memory>

#include "gui/CRect.h"
#include "gui/win32/Win32Headers.h"

class Canvas;

class Win32BackBuffer {
 public:
  // width, height: device pixels (at least 1).
  Win32BackBuffer(int32_t width, int32_t height);
  ~Win32BackBuffer();
  Win32BackBuffer(const Win32BackBuffer&) = delete;
  Win32BackBuffer& operator=(const Win32BackBuffer&) = delete;

  bool isValid() const { return bitmap_ != nullptr; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Runs `painter` on a canvas of the scale clipped to the area (device pixels).
  void paint(const CRect& deviceArea, double scale, const std::function<void(Canvas&)>& painter);
  // Copies the area (device pixels, clipped to the buffer) to the same place on the target.
  void put(HDC target, const CRect& area) const;

 private:
  int32_t width_;
  int32_t height_;
  HDC memory_ = nullptr;
  HBITMAP section_ = nullptr;
  HGDIOBJ replaced_ = nullptr;  // the memory DC's own bitmap, put back before it goes
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};
