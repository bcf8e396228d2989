#pragma once
// Canvas on a GDI+ Graphics. The same device mapping as the cairo canvas: each layout edge lands
// on the device pixel nearest to edge × scale, pixel centres lie at half pixels, so rectangles
// tile without seams and one-pixel lines stay crisp at every zoom. Text is Arial (a metric-
// compatible sans serif where Arial is missing) at the font id's pixel height, measured and
// drawn without grid fitting so that widths scale with the zoom.
//
// User-interface thread; the Graphics belongs to the caller and must outlive the canvas, and a
// GdiplusSession must be running.

#include <memory>
#include <string>
#include <vector>

#include "gui/Canvas.h"
#include "gui/win32/Win32Headers.h"

class GdiplusCanvas : public Canvas {
 public:
  GdiplusCanvas(Gdiplus::Graphics& graphics, double scale);
  ~GdiplusCanvas() override;
  GdiplusCanvas(const GdiplusCanvas&) = delete;
  GdiplusCanvas& operator=(const GdiplusCanvas&) = delete;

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
  struct Saved {
    CPoint origin;
    Gdiplus::GraphicsState state;
  };
  Gdiplus::Rect toDevice(const CRect& rect) const;
  // Null when the system has none of the sans serif families.
  Gdiplus::Font* font(int32_t fontId);
  // Advance width of the text in device pixels, in the font id at the canvas's scale; font(fontId)
  // has found the family.
  float deviceWidth(const std::wstring& text, int32_t fontId);

  Gdiplus::Graphics& graphics_;
  double scale_;
  CPoint origin_;
  Gdiplus::GraphicsState initial_;
  std::vector<Saved> saved_;
  std::unique_ptr<Gdiplus::FontFamily> family_;
  std::unique_ptr<Gdiplus::Font> normalFont_;
  std::unique_ptr<Gdiplus::Font> smallFont_;
  std::unique_ptr<Gdiplus::Font> measuringFont_;
  std::unique_ptr<Gdiplus::StringFormat> format_;
};
