/*
 * Draws layout-coordinate shapes, pictures and text on a cairo context whose matrix is set to
 * identity. Position and zoom are applied here instead, from origin_ and scale_, so that edges can
 * be rounded to whole device pixels before cairo sees them. Saving and restoring move cairo's
 * state stack and savedOrigins_ together. The canvas brackets its whole life with one extra cairo
 * save, which returns the caller's state at the end.
 */
#include "gui/cairo/CairoCanvas.h"

#include <cmath>

#include "gui/DisplayText.h"
#include "gui/FontIds.h"

namespace {

constexpr const char* kFontFamily = "Liberation Sans";

}  // namespace

// A scale that is zero, negative, infinite or not a number becomes 1, since textWidth divides by
// it. The matrix is reset only after the save, so the caller's own matrix comes back later.
CairoCanvas::CairoCanvas(cairo_t* context, double scale)
    : context_(context), scale_(scale > 0.0 && std::isfinite(scale) ? scale : 1.0) {
  cairo_save(context_);
  cairo_identity_matrix(context_);
}

// Undoes saves that were left open first; otherwise the final cairo_restore would pop one of those
// and not the constructor's.
CairoCanvas::~CairoCanvas() {
  while (!savedOrigins_.empty()) restore();
  cairo_restore(context_);
}

void CairoCanvas::save() {
  cairo_save(context_);
  savedOrigins_.push_back(origin_);
}

void CairoCanvas::restore() {
  // An unmatched restore is ignored, as it would pop the state saved by the constructor.
  if (savedOrigins_.empty()) return;
  cairo_restore(context_);
  origin_ = savedOrigins_.back();
  savedOrigins_.pop_back();
}

// Moves only the origin for later calls; a clip already set stays where it is on the device.
void CairoCanvas::translate(int32_t dx, int32_t dy) {
  origin_.offset(dx, dy);
}

// Rounds edges, not widths, so neighbours share an edge: at scale 1.5 the layout spans 0 to 1 and
// 1 to 2 become 0 to 2 and 2 to 3.
CairoCanvas::DeviceRect CairoCanvas::toDevice(const CRect& rect) const {
  auto device = [this](int32_t layout) { return std::round(layout * scale_); };
  return DeviceRect{device(origin_.x + rect.left), device(origin_.y + rect.top),
                    device(origin_.x + rect.right), device(origin_.y + rect.bottom)};
}

void CairoCanvas::clipToUnion(const std::vector<CRect>& rects) {
  // A leftover path would otherwise become part of the clip. All rectangles go into one path
  // because successive clips intersect, which would leave only their common part.
  cairo_new_path(context_);
  for (const CRect& rect : rects) {
    if (rect.isEmpty()) continue;
    DeviceRect d = toDevice(rect);
    cairo_rectangle(context_, d.left, d.top, d.right - d.left, d.bottom - d.top);
  }
  // No rectangle at all clips everything away.
  cairo_clip(context_);
}

void CairoCanvas::setColour(const CColor& colour) {
  cairo_set_source_rgba(context_, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                        colour.alpha / 255.0);
}

void CairoCanvas::fillRect(const CRect& rect, const CColor& colour) {
  if (rect.isEmpty()) return;
  DeviceRect d = toDevice(rect);
  setColour(colour);
  cairo_rectangle(context_, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_fill(context_);
}

// Runs through pixel centres and is one layout pixel thick: at scale 2, layout pixel 3 covers
// device 6 to 8 and its centre is 7. The ends are not rounded to device pixels, which keeps the
// slope true.
void CairoCanvas::slantedLine(const CPoint& a, const CPoint& b, const CColor& colour) {
  auto centre = [this](int32_t layout) { return (layout + 0.5) * scale_; };
  setColour(colour);
  cairo_set_line_width(context_, scale_);
  cairo_set_line_cap(context_, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(context_, centre(origin_.x + a.x), centre(origin_.y + a.y));
  cairo_line_to(context_, centre(origin_.x + b.x), centre(origin_.y + b.y));
  cairo_stroke(context_);
}

// The opaque case uses RGB24, where cairo ignores the alpha byte, so each pixel is painted solid
// whatever its alpha says.
void CairoCanvas::drawImagePart(const ImagePart& part, bool transparent) {
  // Cairo reads the pixels only; the surface never draws into them.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<uint8_t*>(part.pixels), transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
      part.width, part.height, part.stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  DeviceRect d = toDevice(part.target);
  const double factorX = (d.right - d.left) / part.width;
  const double factorY = (d.bottom - d.top) / part.height;

  // The pattern maps device pixels of the destination back onto the part's pixels.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_matrix_t matrix;
  // The inverse of the drawing scale: a part 10 pixels wide shown at device 20 to 40 has factor 2,
  // so device x = 30 maps to 30 / 2 - 10 = 5, the part's middle.
  cairo_matrix_init(&matrix, 1.0 / factorX, 0, 0, 1.0 / factorY, -d.left / factorX,
                    -d.top / factorY);
  cairo_pattern_set_matrix(pattern, &matrix);
  // Repeats the border pixels when the filter samples past the edge; without it a scaled picture
  // would fade out along its sides.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // At one to one, pixels are copied unchanged; smoothing is used only when the size differs.
  const bool exact = std::fabs(factorX - 1.0) < 1e-9 && std::fabs(factorY - 1.0) < 1e-9;
  cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_source(context_, pattern);
  cairo_rectangle(context_, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_fill(context_);
  cairo_set_source_rgb(context_, 0, 0, 0);  // lets go of the pattern
  // The context held its own reference through the source, so only after the line above do these
  // calls free both objects and end the use of the part's pixels.
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
}

void CairoCanvas::selectFont(int32_t fontId) {
  cairo_select_font_face(context_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The matrix is identity, so the zoom has to go into the font size itself.
  cairo_set_font_size(context_, fontPixelHeight(fontId) * scale_);
  // Unrounded advances scale with the zoom, so a text measures the same at every zoom.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(context_, options);
  cairo_font_options_destroy(options);
}

// Cairo takes UTF-8 only: an invalid string would put the whole context in an error state for
// the rest of the paint, hence displayableUtf8 before every text call.
void CairoCanvas::drawText(const std::string& rawText, const CRect& rect, int32_t align,
                           int32_t fontId, const CColor& colour) {
  if (rawText.empty() || rect.isEmpty()) return;
  const std::string text = displayableUtf8(rawText);
  DeviceRect d = toDevice(rect);
  // Confines the clip and font settings to this one text.
  cairo_save(context_);
  cairo_rectangle(context_, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_clip(context_);
  selectFont(fontId);
  cairo_font_extents_t font;
  cairo_font_extents(context_, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(context_, text.c_str(), &extents);

  // Any alignment other than centre or right starts at the left edge. A centred text wider than
  // the box overhangs on both sides, where the clip cuts it.
  double x = d.left;
  if (align == kCenterText)
    x = (d.left + d.right - extents.x_advance) / 2.0;
  else if (align == kRightText)
    x = d.right - extents.x_advance;
  // Centres the font's full line height, not this text's own ink, so different texts in equal
  // boxes share a baseline. A box from 0 to 20 with ascent 12 and descent 4 gives 2 + 12 = 14.
  const double baseline = (d.top + d.bottom - (font.ascent + font.descent)) / 2.0 + font.ascent;
  setColour(colour);
  cairo_move_to(context_, std::round(x), std::round(baseline));
  cairo_show_text(context_, text.c_str());
  cairo_restore(context_);
}

int32_t CairoCanvas::textWidth(const std::string& rawText, int32_t fontId) {
  if (rawText.empty()) return 0;
  const std::string text = displayableUtf8(rawText);
  cairo_save(context_);
  selectFont(fontId);
  cairo_text_extents_t extents;
  cairo_text_extents(context_, text.c_str(), &extents);
  cairo_restore(context_);
  // Measured in device pixels at the zoomed size, then converted back and rounded up: 45.2 at
  // scale 2 is 22.6, which returns 23.
  return static_cast<int32_t>(std::ceil(extents.x_advance / scale_));
}
