/*
 * Chooses and draws the decoded pixels for one resource id. The constructor takes the layout size
 * from the header of the 1x picture, and later decoded pictures are checked against that size.
 * Both draw forms meet in drawPart, which asks image for the pixels that suit the canvas scale and
 * hands them on with their resolution; without a canvas or a usable picture nothing is drawn.
 */
#include "gui/CBitmap.h"

#include "gui/BitmapResources.h"
#include "gui/CDrawContext.h"
#include "gui/Canvas.h"
#include "gui/SkinImageCache.h"

namespace {

// From this canvas scale on, the 2x picture is the better source.
constexpr double kSharpScale = 1.5;

}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId_(resourceId) {
  const EmbeddedPicture picture = findEmbeddedPicture(resourceId, 1);
  int32_t width = 0, height = 0;
  if (picture.data && readPngSize(picture.data, picture.size, width, height)) {
    width_ = width;
    height_ = height;
  }
}

void CBitmap::forget() {
  // The object may be gone after this call, so a caller must drop its pointer with its reference.
  if (--references_ <= 0) delete this;
}

std::shared_ptr<const SkinImage> CBitmap::image(double canvasScale, int32_t& resolution) {
  resolution = 1;
  if (!isLoaded()) return nullptr;
  SkinImageCache& cache = SkinImageCache::instance();
  // For a 100 by 20 picture at scale 1.5, a 200 by 40 sharp one is returned with resolution 2; at
  // 1.25 the 1x picture serves.
  if (canvasScale >= kSharpScale) {
    std::shared_ptr<const SkinImage> sharp = cache.find(resourceId_, 2);
    // A 2x picture of another size than twice the 1x one would misplace every part.
    if (sharp && sharp->width == 2 * width_ && sharp->height == 2 * height_) {
      resolution = 2;
      return sharp;
    }
  }
  std::shared_ptr<const SkinImage> plain = cache.find(resourceId_, 1);
  if (plain && (plain->width != width_ || plain->height != height_)) return nullptr;
  return plain;
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& source) {
  drawPart(context, destination, source, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination,
                              const CPoint& source) {
  drawPart(context, destination, source, true);
}

void CBitmap::drawPart(CDrawContext* context, const CRect& destination, const CPoint& source,
                       bool transparent) {
  Canvas* canvas = context ? context->canvas() : nullptr;
  if (!canvas) return;
  int32_t resolution = 1;
  if (auto picture = image(canvas->scale(), resolution))
    canvas->drawImage(*picture, resolution, destination, source, transparent);
}
