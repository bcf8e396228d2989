#pragma once
// Canvas on a cairo context. Layout coordinates are whole pixels; each edge maps to the device
// pixel nearest to edge × scale, so neighbouring rectangles tile without seams and one-pixel
// lines stay crisp at every zoom. Text goes through cairo's font selection (fontconfig), in
// "Liberation Sans" with fontconfig's sans fallback.
//
// User-interface thread; the context belongs to the caller and must outlive the canvas.

#include <cairo.h>

#include <vector>

#include "gui/Canvas.h"

class CairoCanvas : public Canvas {
 public:
  CairoCanvas(cairo_t* context, double scale);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  double scale() const override { return scale_; }
  void save() override;
  void restore() override;
  void translate(int32_t dx, int32_t dy) override;
  void clip(const CRect& rect) override;
  void fillRect(const CRect& rect, const CColor& colour) override;
  void frameRect(const CRect& rect, const CColor& colour) override;
  void line(const CPoint& a, const CPoint& b, const CColor& colour) override;
  void drawImage(const SkinImage& image, int32_t resolution, const CRect& destination,
                 const CPoint& source, bool transparent) override;
  void drawText(const std::string& text, const CRect& rect, int32_t align, int32_t fontId,
                const CColor& colour) override;
  int32_t textWidth(const std::string& text, int32_t fontId) override;

  void clipToUnion(const std::vector<CRect>& rects) override;

 private:
  struct DeviceRect {
    double left, top, right, bottom;
  };
  DeviceRect toDevice(const CRect& rect) const;
  void setColour(const CColor& colour);
  void selectFont(int32_t fontId);

  cairo_t* context_;
  double scale_;
  CPoint origin_;
  std::vector<CPoint> savedOrigins_;
};
