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

  // A canvas of the scale that draws into the pixels for as long as it lives. What it drew is in
  // data() after flush(), and once the canvas is gone. One canvas at a time.
  virtual std::unique_ptr<Canvas> openCanvas(double scale) = 0;
  virtual void flush() = 0;

  // Runs `painter` on a canvas of the scale limited to the union of the areas (layout pixels);
  // the pixels hold the result when it returns.
  void paint(double scale, const std::vector<CRect>& areas,
             const std::function<void(Canvas&)>& painter);
  virtual bool writePng(const std::string& path) const = 0;
};
