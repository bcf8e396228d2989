#pragma once
// Test helpers of the toolkit suite: a canvas over an image surface (the drawing backend's:
// cairo on Linux, GDI+ on Windows), a frame in an offscreen window, pictures made in memory, and
// small views that show what happened to them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/Canvas.h"
#include "gui/ImageSurface.h"
#include "gui/MouseButtons.h"
#include "gui/OffscreenWindow.h"
#include "gui/SkinImage.h"
#include "gui/WindowSystem.h"

namespace gui_test {

inline uint32_t argb(const CColor& c) {
  return (uint32_t(c.alpha) << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) |
         uint32_t(c.blue);
}

// A canvas over a device surface of width × height pixels, cleared to black.
class CanvasRig {
 public:
  CanvasRig(int32_t width, int32_t height, double scale)
      : surface_(ImageSurface::create(width, height)) {
    surface_->openCanvas(1.0)->fillRect(CRect(0, 0, width, height), kBlackCColor);
    canvas_ = surface_->openCanvas(scale);
  }
  ~CanvasRig() { canvas_.reset(); }
  CanvasRig(const CanvasRig&) = delete;
  CanvasRig& operator=(const CanvasRig&) = delete;

  Canvas& canvas() { return *canvas_; }
  uint32_t pixel(int32_t x, int32_t y) {
    surface_->flush();
    const uint8_t* row = surface_->data() + y * surface_->stride();
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  // Pixels of the area that differ from black.
  int32_t litPixels(const CRect& area) {
    int32_t count = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x)
        if ((pixel(x, y) & 0x00ffffffu) != 0) ++count;
    return count;
  }
  // The bounding box of the pixels that differ from black.
  CRect litBounds(const CRect& area) {
    CRect bounds;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x)
        if ((pixel(x, y) & 0x00ffffffu) != 0) bounds = bounds.united(CRect(x, y, x + 1, y + 1));
    return bounds;
  }

 private:
  std::unique_ptr<ImageSurface> surface_;
  std::unique_ptr<Canvas> canvas_;
};

// A picture of `width` × `height` device pixels where each pixel has the given word.
inline SkinImage makeImage(int32_t width, int32_t height, uint32_t (*word)(int32_t x, int32_t y)) {
  SkinImage image;
  image.width = width;
  image.height = height;
  image.stride = width * 4;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.pixels[y * width + x] = word(x, y);
  return image;
}

// Fills its rectangle with one colour; counts its draws.
class SolidView : public CView {
 public:
  SolidView(const CRect& size, CColor colour) : CView(size), colour_(colour) {}
  void draw(CDrawContext* context) override {
    ++draws;
    if (Canvas* canvas = context->canvas()) canvas->fillRect(size_, colour_);
    CView::draw(context);
  }
  void setColour(CColor colour) {
    colour_ = colour;
    setDirty(true);
  }
  int32_t draws = 0;

 protected:
  CColor colour_;
};

// A frame of the given layout size in an offscreen window, released at the end.
class FrameRig {
 public:
  FrameRig(int32_t width, int32_t height, double zoom = 1.0, AEffGUIEditor* editor = nullptr)
      : use_(system_), frame_(new CFrame(CRect(0, 0, width, height), nullptr, editor, zoom)) {}
  ~FrameRig() {
    if (frame_) frame_->forget();
  }
  FrameRig(const FrameRig&) = delete;
  FrameRig& operator=(const FrameRig&) = delete;

  CFrame& frame() { return *frame_; }
  OffscreenWindow& window() { return *system_.lastWindow(); }
  OffscreenWindowSystem& system() { return system_; }
  // Releases the frame now.
  void close() {
    frame_->forget();
    frame_ = nullptr;
  }
  // Device pixel at a layout position (its top-left device pixel).
  uint32_t pixelAt(int32_t x, int32_t y) {
    const double zoom = frame_->getZoom();
    return window().pixel(static_cast<int32_t>(x * zoom), static_cast<int32_t>(y * zoom));
  }

 private:
  OffscreenWindowSystem system_;
  WindowSystem::ScopedOverride use_;
  CFrame* frame_;
};

}  // namespace gui_test
