#pragma once
// A skin picture named by its resource id. Construction reads the size from the embedded
// picture's header (a picture that is missing or damaged has width and height 0); the pixels
// are decoded on the first draw, once per process and resolution, and shared by every
// CBitmap of that id. Sizes are in layout pixels (the 1x picture).
//
// remember / forget count references: a bitmap starts with one, and forget deletes it when
// the last one goes.
//
// User-interface thread.

#include <cstdint>
#include <memory>

#include "gui/CPoint.h"
#include "gui/CRect.h"
#include "gui/SkinImage.h"

class CDrawContext;

class CBitmap {
 public:
  explicit CBitmap(int32_t resourceId);
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  int32_t getResourceId() const { return resourceId_; }
  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }  // 0: failed to load
  bool isLoaded() const { return height_ > 0; }

  // Copies the part at `source` (layout pixels inside the picture) into `destination`, the
  // part's size being the destination's size. draw treats the picture as opaque; drawTransparent
  // blends it by its alpha.
  void draw(CDrawContext* context, const CRect& destination, const CPoint& source = CPoint());
  void drawTransparent(CDrawContext* context, const CRect& destination,
                       const CPoint& source = CPoint());

  // The decoded picture best for a canvas scale (2x from a scale of 1.5 on, when it exists),
  // and its resolution in device pixels per layout pixel (1 or 2). Null when not loaded.
  std::shared_ptr<const SkinImage> image(double canvasScale, int32_t& resolution);

  void remember() { ++references_; }
  void forget();

 private:
  ~CBitmap() = default;  // through forget
  void drawPart(CDrawContext* context, const CRect& destination, const CPoint& source,
                bool transparent);

  int32_t resourceId_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t references_ = 1;
};
