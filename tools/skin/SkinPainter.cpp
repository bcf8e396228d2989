/*
 * Wraps the cairo calls the pictures share: filled rectangles, outlined rounded boxes, fitted text
 * and small triangles. The drawing helpers take a colour and set it as the context's source, where
 * it remains for later calls. They also leave no path behind, so the next shape starts fresh.
 */
#include "SkinPainter.h"

#include <cmath>

void SkinPainter::setColour(const Rgb& colour, double alpha) {
  cairo_set_source_rgba(cr_, colour.red, colour.green, colour.blue, alpha);
}

void SkinPainter::fill(const CRect& rect, const Rgb& colour) {
  setColour(colour);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr_);
}

void SkinPainter::roundedPath(double x, double y, double width, double height, double radius) {
  // Limits the radius to half the shorter side, so the corners cannot overlap: a 10 by 4 box asked
  // for radius 5 gets 2.
  radius = std::min(radius, std::min(width, height) / 2);
  // Starts without a current point; otherwise cairo would draw a line from the last one to the
  // first corner.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void SkinPainter::box(const CRect& rect, double radius, const Rgb& fillColour,
                      const Rgb& edgeColour) {
  // The half-pixel inset puts the 1 pixel outline on whole pixels: for a box from 0 to 20 the path
  // runs from 0.5 to 19.5, and the stroke covers 0 to 1 and 19 to 20.
  roundedPath(rect.left + 0.5, rect.top + 0.5, rect.width() - 1, rect.height() - 1, radius);
  setColour(fillColour);
  // Keeps the path so the stroke below can follow the same outline.
  cairo_fill_preserve(cr_);
  setColour(edgeColour);
  cairo_set_line_width(cr_, 1.0);
  cairo_stroke(cr_);
}

void SkinPainter::selectFont(double size, bool bold) {
  cairo_select_font_face(cr_, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

double SkinPainter::textWidth(const std::string& text, double size, bool bold) {
  selectFont(size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  return extents.x_advance;
}

void SkinPainter::text(const std::string& text, const CRect& box, Align align, double size,
                       bool bold, const Rgb& colour) {
  // Also selects the font that the drawing call below relies on.
  const double width = textWidth(text, size, bold);
  cairo_font_extents_t font;
  cairo_font_extents(cr_, &font);
  double x = box.left;
  if (align == Align::kCentre) x = box.left + (box.width() - width) / 2;
  if (align == Align::kRight) x = box.right - width;
  // Cap height centred in the box reads as centred for labels in capitals and lower case.
  const double capHeight = size * 0.72;
  const double baseline = box.top + (box.height() + capHeight) / 2;
  setColour(colour);
  // Rounded to whole layout pixels: in a box 12 high at top 0, size 9 gives (12 + 6.48) / 2 =
  // 9.24, so the baseline is 9.
  cairo_move_to(cr_, std::round(x), std::round(baseline));
  cairo_show_text(cr_, text.c_str());
  cairo_new_path(cr_);  // showing text leaves a current point the next path would join
}

void SkinPainter::triangle(double x, double y, double size, bool up, const Rgb& colour) {
  const double half = size / 2;
  const double h = size * 0.55;
  // Y grows downwards, so a negative tip points up. With size 10 the height is 5.5: the upward tip
  // is at y - 2.75 and the base at y + 2.75.
  const double tip = up ? -h / 2 : h / 2;
  cairo_move_to(cr_, x - half, y - tip);
  cairo_line_to(cr_, x + half, y - tip);
  cairo_line_to(cr_, x, y + tip);
  cairo_close_path(cr_);
  setColour(colour);
  cairo_fill(cr_);
}
