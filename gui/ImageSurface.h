#pragma once
// A picture in memory that the frame paints into through the drawing backend's canvas: 32-bit
// ARGB words premultiplied by alpha, row after row (the layout of SkinImage). The offscreen
// window draws into one. Made by the backend (cairo image surface, GDI+ bitmap).
//
// User-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/CRect.h"

class Canvas;

class ImageSurface {
 public:
  // width, height: device pixels, at least 1. Starts transparent black.
  static std::unique_ptr<ImageSurface> create(int32_t width, int32_t height);
  virtual ~ImageSurface() = default;

  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual int32_t stride() const = 0;  // bytes per row
  virtual const uint8_t* data() const = 0;

  // Runs `painter` on a canvas of the scale whose drawing is limited to the union of the areas
  // (layout pixels); the pixels hold the result when it returns.
  virtual void paint(double scale, const std::vector<CRect>& areas,
                     const std::function<void(Canvas&)>& painter) = 0;
  virtual bool writePng(const std::string& path) const = 0;
};
