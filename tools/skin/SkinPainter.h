#pragma once
// Drawing helpers of the skin generator on a cairo context in layout pixels (the context is
// already scaled for 2x pictures): the panel's colours, rounded boxes, text in boxes, arcs.

#include <cairo.h>

#include <cstdint>
#include <string>

#include "gui/CRect.h"

struct Rgb {
  double red, green, blue;
};

namespace palette {
constexpr Rgb kPage{0.075, 0.086, 0.106};
constexpr Rgb kPageLow{0.055, 0.063, 0.078};
constexpr Rgb kPanel{0.118, 0.137, 0.169};
constexpr Rgb kPanelEdge{0.212, 0.243, 0.290};
constexpr Rgb kRecess{0.047, 0.055, 0.071};
constexpr Rgb kRecessEdge{0.251, 0.286, 0.341};
constexpr Rgb kTitle{153 / 255.0, 184 / 255.0, 219 / 255.0};
constexpr Rgb kLabel{0.745, 0.784, 0.831};
constexpr Rgb kDim{0.431, 0.478, 0.541};
constexpr Rgb kLit{0.910, 0.686, 0.290};
constexpr Rgb kLitText{0.09, 0.07, 0.04};
constexpr Rgb kWhite{0.95, 0.96, 0.98};
// The four knob styles' scale colours: amber, teal, green, violet.
constexpr Rgb kKnobStyle[4] = {
    {0.925, 0.627, 0.227}, {0.286, 0.776, 0.808}, {0.494, 0.792, 0.357}, {0.749, 0.510, 0.902}};
}  // namespace palette

class SkinPainter {
 public:
  explicit SkinPainter(cairo_t* cr) : cr_(cr) {}
  cairo_t* context() const { return cr_; }

  void setColour(const Rgb& colour, double alpha = 1.0);
  void fill(const CRect& rect, const Rgb& colour);
  // A rounded box filled and outlined one pixel inside its rectangle.
  void box(const CRect& rect, double radius, const Rgb& fillColour, const Rgb& edgeColour);
  void roundedPath(double x, double y, double width, double height, double radius);

  enum class Align { kLeft, kCentre, kRight };
  // One line of text vertically centred in the box. Bold or regular Liberation Sans at
  // `size` pixels.
  void text(const std::string& text, const CRect& box, Align align, double size, bool bold,
            const Rgb& colour);
  double textWidth(const std::string& text, double size, bool bold);

  // A triangle pointing down (up when `up`) centred at (x, y), `size` pixels wide.
  void triangle(double x, double y, double size, bool up, const Rgb& colour);

 private:
  void selectFont(double size, bool bold);
  cairo_t* cr_;
};
