#pragma once
// The one drawing interface every view draws through: rectangles, lines, picture parts, text,
// clipping and the origin, in layout pixels. The canvas maps layout pixels to device pixels by
// its scale (1, 1.5 or 2 for the editor's zoom). Implemented on cairo (CairoCanvas) for Linux and
// on GDI+ (GdiplusCanvas) for Windows.
//
// User-interface thread; a canvas lives for one paint.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CColor.h"
#include "gui/CPoint.h"
#include "gui/CRect.h"

struct SkinImage;

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual double scale() const = 0;

  // Save and restore the clip and origin together; calls nest.
  virtual void save() = 0;
  virtual void restore() = 0;
  // Later coordinates are relative to (dx, dy) of the current origin.
  virtual void translate(int32_t dx, int32_t dy) = 0;
  // Intersects the clip with the rectangle.
  virtual void clip(const CRect& rect) = 0;
  // Intersects the clip with the union of the rectangles (none: everything is clipped away), for
  // a window that repaints several separate areas in one pass.
  virtual void clipToUnion(const std::vector<CRect>& rects) = 0;

  virtual void fillRect(const CRect& rect, const CColor& colour) = 0;
  // A one-pixel outline just inside the rectangle.
  virtual void frameRect(const CRect& rect, const CColor& colour) = 0;
  // A one-pixel line from a to b.
  virtual void line(const CPoint& a, const CPoint& b, const CColor& colour) = 0;

  // The part of `image` at `source` (layout pixels) into `destination`; `resolution` is the
  // image's device pixels per layout pixel. Opaque copies ignore the image's alpha.
  virtual void drawImage(const SkinImage& image, int32_t resolution, const CRect& destination,
                         const CPoint& source, bool transparent) = 0;

  // One line of text in the rectangle, vertically centred, aligned by TextAlign, in font id
  // 3 or 4 (FontIds.h). Text that does not fit is clipped to the rectangle.
  virtual void drawText(const std::string& text, const CRect& rect, int32_t align, int32_t fontId,
                        const CColor& colour) = 0;
  // Width of the text in layout pixels.
  virtual int32_t textWidth(const std::string& text, int32_t fontId) = 0;
};

// Width of a text in layout pixels at scale 1 outside a paint (a scratch canvas of the drawing
// backend), for the layout of a control before its first draw.
int32_t measureTextWidth(const std::string& text, int32_t fontId);
