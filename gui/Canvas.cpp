/*
 * Reduces outlines, straight lines and picture copies to filled rectangles and clipped picture
 * parts, and measures text on a one-pixel scratch surface.
 */
#include "gui/Canvas.h"

#include <algorithm>

#include "gui/ImageSurface.h"
#include "gui/SkinImage.h"

void Canvas::frameRect(const CRect& rect, const CColor& colour) {
  if (rect.isEmpty()) return;
  fillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1), colour);
  // Rows and columns are split so that no pixel is filled twice, which would show with a
  // translucent colour. A 4 by 3 outline fills 4 + 4 + 1 + 1 = 10 pixels.
  if (rect.height() > 1)
    fillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), colour);
  if (rect.height() > 2) {
    fillRect(CRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1), colour);
    if (rect.width() > 1)
      fillRect(CRect(rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1), colour);
  }
}

void Canvas::line(const CPoint& a, const CPoint& b, const CColor& colour) {
  if (a.x != b.x && a.y != b.y) {
    slantedLine(a, b, colour);
    return;
  }
  // Both end points are included: (2, 5) to (6, 5) fills five pixels, x from 2 to 6.
  fillRect(
      CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1),
      colour);
}

void Canvas::drawImage(const SkinImage& image, int32_t resolution, const CRect& destination,
                       const CPoint& source, bool transparent) {
  // The pixel store must cover stride times height bytes, because raw pointers into it are formed
  // below.
  if (resolution < 1 || image.width <= 0 || image.height <= 0 || image.stride < image.width * 4 ||
      image.pixels.size() * 4 < static_cast<size_t>(image.stride) * image.height)
    return;
  // The part that exists in the picture (layout pixels), and where it lands.
  const CRect wanted =
      CRect::fromSize(source.x, source.y, destination.width(), destination.height());
  const CRect part =
      wanted.intersection(CRect(0, 0, image.width / resolution, image.height / resolution));
  if (part.isEmpty()) return;
  // Whatever was cut off at the source moves the target too: source x -3 with destination left 10
  // starts drawing at 13.
  CRect target = part;
  target.offset(destination.left - source.x, destination.top - source.y);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(image.pixels.data()) +
                         static_cast<size_t>(part.top) * resolution * image.stride +
                         static_cast<size_t>(part.left) * resolution * 4;
  drawImagePart(
      ImagePart{bytes, part.width() * resolution, part.height() * resolution, image.stride, target},
      transparent);
}

// A scratch surface of the backend's own; 0 where the backend cannot draw (GDI+ not started).
int32_t measureTextWidth(const std::string& text, int32_t fontId) {
  const std::unique_ptr<ImageSurface> scratch = ImageSurface::create(1, 1);
  const std::unique_ptr<Canvas> canvas = scratch->openCanvas(1.0);
  return canvas ? canvas->textWidth(text, fontId) : 0;
}
