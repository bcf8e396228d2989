/*
 * Runs one paint pass; the inner scope destroys the canvas before flush brings the pixels up to
 * date.
 */
#include "gui/ImageSurface.h"

#include "gui/Canvas.h"

void ImageSurface::paint(double scale, const std::vector<CRect>& areas,
                         const std::function<void(Canvas&)>& painter) {
  {
    const std::unique_ptr<Canvas> canvas = openCanvas(scale);
    if (!canvas) return;
    canvas->clipToUnion(areas);
    painter(*canvas);
  }
  flush();
}
