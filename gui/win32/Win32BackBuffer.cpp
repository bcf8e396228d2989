/*
 * Keeps one block of pixels that two drawing systems share: the DIB section owns it, a GDI+ bitmap
 * wraps it for painting, and a memory DC lets GDI copy from it. The constructor builds these in
 * turn, and a non-null bitmap_ marks that all succeeded. paint() must finish its GDI+ work before
 * put() reads the same pixels through GDI.
 */
#include "gui/win32/Win32BackBuffer.h"

#include <algorithm>

#include "gui/win32/GdiplusCanvas.h"

Win32BackBuffer::Win32BackBuffer(int32_t width, int32_t height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down rows, as GDI+ has them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Each early return leaves bitmap_ null, so paint() and put() do nothing; the destructor frees
  // whatever was made.
  if (!section_ || !bits) return;
  memory_ = CreateCompatibleDC(nullptr);
  if (!memory_) return;
  replaced_ = SelectObject(memory_, section_);
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(width_, height_, width_ * 4, PixelFormat32bppPARGB,
                                              static_cast<BYTE*>(bits));
  if (bitmap_->GetLastStatus() != Gdiplus::Ok) bitmap_.reset();
}

Win32BackBuffer::~Win32BackBuffer() {
  // The bitmap goes first because it points into the section's memory. The section is then
  // deselected, since GDI does not delete a bitmap that is still selected into a DC.
  bitmap_.reset();
  if (memory_) {
    if (replaced_) SelectObject(memory_, replaced_);
    DeleteDC(memory_);
  }
  if (section_) DeleteObject(section_);
}

void Win32BackBuffer::paint(const CRect& deviceArea, double scale,
                            const std::function<void(Canvas&)>& painter) {
  if (!bitmap_ || deviceArea.isEmpty()) return;
  {
    Gdiplus::Graphics graphics(bitmap_.get());
    graphics.SetClip(
        Gdiplus::Rect(deviceArea.left, deviceArea.top, deviceArea.width(), deviceArea.height()));
    {
      // The canvas saves its state after the clip is set, so the clip holds for the painter; the
      // inner scope ends the canvas before the flush.
      GdiplusCanvas canvas(graphics, scale);
      painter(canvas);
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  GdiFlush();  // GDI reads the section next
}

void Win32BackBuffer::put(HDC target, const CRect& area) const {
  if (!bitmap_ || !target) return;
  // An area from -5 to 20 across is cut to 0 to 20, and source and target shift together.
  const CRect part = area.intersection(CRect(0, 0, width_, height_));
  if (part.isEmpty()) return;
  BitBlt(target, part.left, part.top, part.width(), part.height(), memory_, part.left, part.top,
         SRCCOPY);
}
