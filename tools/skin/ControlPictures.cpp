/*
 * Paints the pictures that hold a control's states, in layout pixels. drawControlPicture looks up
 * the picture's size and frame count by id and hands them to one drawing function. In the switch,
 * lamp and indicator strips the states are stacked downwards from value 0, so state n starts at n
 * times the frame height; the knob strip also wraps into columns. Cells are filled with the panel
 * colour before anything else, so the corners around round shapes match the section panels. The
 * cairo context is shared, so each function sets the colours and line styles it needs.
 */
#include "ControlPictures.h"

#include <cmath>

#include "SkinPainter.h"
#include "editor/OrbexLayout.h"

using namespace orbex_layout;

namespace {

// The knob body with its pointer at `value` 0..1 over the range, centred in a 25 x 25 cell.
void drawKnobFrame(SkinPainter& painter, double left, double top, double value) {
  cairo_t* cr = painter.context();
  // The shadow below reaches 0.8 + 11.6 = 12.4 pixels under this centre, just inside the 12.5
  // available in a 25 pixel cell. A larger radius would spill into the next frame of the strip.
  const double cx = left + kKnobFrameSize / 2.0;
  const double cy = top + kKnobFrameSize / 2.0;
  painter.setColour(palette::kPanel);
  cairo_rectangle(cr, left, top, kKnobFrameSize, kKnobFrameSize);
  cairo_fill(cr);

  // Shadow, body with a light from the top, rim.
  cairo_arc(cr, cx, cy + 0.8, 11.6, 0, 2 * M_PI);
  painter.setColour({0.02, 0.02, 0.03}, 0.8);
  cairo_fill(cr);
  // Gradient coordinates are positions in the whole strip, not in the cell, so the pattern is
  // rebuilt around each frame's own centre.
  cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - 11, 0, cy + 11);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.36, 0.40, 0.46);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.16, 0.18, 0.22);
  cairo_arc(cr, cx, cy, 10.8, 0, 2 * M_PI);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  // The context holds its own reference to the source, so dropping this one here frees nothing
  // still in use.
  cairo_pattern_destroy(body);
  cairo_pattern_t* cap = cairo_pattern_create_linear(0, cy - 8, 0, cy + 8);
  cairo_pattern_add_color_stop_rgb(cap, 0, 0.25, 0.28, 0.33);
  cairo_pattern_add_color_stop_rgb(cap, 1, 0.20, 0.22, 0.27);
  cairo_arc(cr, cx, cy, 8.2, 0, 2 * M_PI);
  cairo_set_source(cr, cap);
  cairo_fill(cr);

  // Angle 0 points up; the range runs clockwise from the start angle.
  const double degrees = kKnobStartDegrees + value * kKnobRangeDegrees;
  // Cairo measures angles from the positive x axis, and y grows downwards, so a growing angle
  // turns clockwise. Taking off 90 makes 0 degrees point up: 0 becomes -90 (up) and 90 becomes 0
  // (right).
  const double angle = (degrees - 90.0) * M_PI / 180.0;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.0);
  painter.setColour(palette::kWhite);
  // The round cap adds half the line width, so the pointer ends at 9.6 + 1.0 = 10.6, still inside
  // the 10.8 body.
  cairo_move_to(cr, cx + std::cos(angle) * 3.5, cy + std::sin(angle) * 3.5);
  cairo_line_to(cr, cx + std::cos(angle) * 9.6, cy + std::sin(angle) * 9.6);
  cairo_stroke(cr);
}

void drawKnobStrip(SkinPainter& painter) {
  for (int32_t frame = 0; frame < kKnobFrameCount; ++frame) {
    // Frames run down a column before the next one starts: frame kKnobStripRows is at row 0 of
    // column 1. Whatever cuts frames out of the strip has to use the same order.
    const int32_t column = frame / kKnobStripRows;
    const int32_t row = frame % kKnobStripRows;
    drawKnobFrame(painter, column * kKnobFrameSize, row * kKnobFrameSize,
                  frame / double(kKnobFrameCount - 1));
  }
}

// The text each state of a switch shows, in value order.
struct SwitchFaces {
  int32_t id;
  // Entries not listed are null pointers, so a switch's frame count must not exceed the number of
  // texts given for it here.
  const char* faces[4];
};
const SwitchFaces kSwitchFaces[] = {
    {kFilterEnvModeSwitch, {"NORM", "INV"}},  {kVelocitySwitch, {"OFF", "ON"}},
    {kLfoMonoSwitch, {"POLY", "MONO"}},       {kGlideModeSwitch, {"OFF", "BEND", "HELD", "ON"}},
    {kGlideTimeRateSwitch, {"TIME", "RATE"}}, {kAssignSwitch, {"OFF", "ON"}},
    {kKnobModeSwitch, {"CIRC", "LIN"}},
};

// A pill with the state's text; states after the first are lit, so "off" reads dark.
void drawSwitchStrip(SkinPainter& painter, const SkinPicture& picture) {
  const SwitchFaces* faces = nullptr;
  for (const SwitchFaces& candidate : kSwitchFaces) {
    if (candidate.id == picture.id) faces = &candidate;
  }
  // Whole-number division: the picture height should be a multiple of the frame count, or a strip
  // stays unpainted at the bottom.
  const int32_t height = picture.height / picture.frames;
  for (int32_t state = 0; state < picture.frames; ++state) {
    const CRect cell = CRect::fromSize(0, state * height, picture.width, height);
    painter.fill(cell, palette::kPanel);
    const bool lit = state > 0;
    painter.box(cell, 3, lit ? palette::kLit : palette::kRecess,
                lit ? palette::kLit : palette::kRecessEdge);
    // A switch without an entry in kSwitchFaces still gets its pill, just without text.
    if (faces) {
      painter.text(faces->faces[state], cell, SkinPainter::Align::kCentre, height >= 16 ? 9 : 7.5,
                   true, lit ? palette::kLitText : palette::kDim);
    }
  }
}

// The free-run switch: a square button with a lamp.
void drawFreeRunStrip(SkinPainter& painter, const SkinPicture& picture) {
  const int32_t height = picture.height / picture.frames;
  for (int32_t state = 0; state < picture.frames; ++state) {
    const CRect cell = CRect::fromSize(0, state * height, picture.width, height);
    // The box has rounded corners and starts half a pixel inside the cell; without this fill the
    // surface's initial black would show around it.
    painter.fill(cell, palette::kPanel);
    painter.box(cell, 2, palette::kRecess, palette::kRecessEdge);
    cairo_t* cr = painter.context();
    cairo_arc(cr, cell.left + 6, cell.top + 6, 2.6, 0, 2 * M_PI);
    painter.setColour(state ? palette::kLit : Rgb{0.20, 0.17, 0.12});
    cairo_fill(cr);
  }
}

void drawIndicatorStrip(SkinPainter& painter, const SkinPicture& picture) {
  const int32_t height = picture.height / picture.frames;
  cairo_t* cr = painter.context();
  for (int32_t state = 0; state < picture.frames; ++state) {
    const CRect cell = CRect::fromSize(0, state * height, picture.width, height);
    painter.fill(cell, palette::kPanel);
    // Centre 3.5 and radius 3.0 span 0.5 to 6.5, so the lamp needs a cell of at least 7 by 7
    // pixels.
    cairo_arc(cr, 3.5, cell.top + 3.5, 3.0, 0, 2 * M_PI);
    painter.setColour(state ? palette::kLit : Rgb{0.22, 0.19, 0.14});
    cairo_fill(cr);
    // The lit lamp gets a small highlight, set slightly up and to the left of its centre.
    if (state) {
      cairo_arc(cr, 3.0, cell.top + 2.8, 1.0, 0, 2 * M_PI);
      painter.setColour({1.0, 0.93, 0.75});
      cairo_fill(cr);
    }
  }
}

// The filter types side by side: dark cells above, the lit cells below.
void drawFilterGrid(SkinPainter& painter, const SkinPicture& picture) {
  static const char* const kTypes[] = {"LP12", "LP24", "BP12", "HP12"};
  const int32_t half = picture.height / 2;
  const int32_t cellWidth = picture.width / 4;
  for (int32_t lit = 0; lit < 2; ++lit) {
    for (int32_t cell = 0; cell < 4; ++cell) {
      // The column picks the type and the row picks dark or lit, so the lit BP12 cell is at x = 2
      // * cellWidth, y = half.
      const CRect box = CRect::fromSize(cell * cellWidth, lit * half, cellWidth, half);
      painter.fill(box, palette::kPanel);
      painter.box(box, 2, lit ? palette::kLit : palette::kRecess,
                  lit ? palette::kLit : palette::kRecessEdge);
      painter.text(kTypes[cell], box, SkinPainter::Align::kCentre, 7.5, true,
                   lit ? palette::kLitText : palette::kDim);
    }
  }
}

// A recessed field; the menu prints its entry over it. The wide menus (modulation, banks,
// programs) have room for a small arrow at their right end; in the narrow ones the entry needs
// the whole width.
void drawMenuBackground(SkinPainter& painter, const SkinPicture& picture) {
  constexpr int32_t kArrowMinimumWidth = 90;
  const CRect all = CRect::fromSize(0, 0, picture.width, picture.height);
  painter.fill(all, palette::kPanel);
  painter.box(all, 2, palette::kRecess, palette::kRecessEdge);
  if (picture.width < kArrowMinimumWidth) return;
  const double arrow = picture.height >= 13 ? 5 : 4;
  // The triangle is placed by its centre, which leaves 3 pixels to the right edge: at width 90
  // with a 5 pixel arrow the centre is 84.5 and the right corner 87.
  painter.triangle(picture.width - arrow / 2 - 3, picture.height / 2.0, arrow, false,
                   palette::kDim);
}

}  // namespace

bool drawControlPicture(SkinPainter& painter, int32_t id) {
  const SkinPicture* picture = findSkinPicture(id);
  if (!picture) return false;
  switch (id) {
    case kKnobStrip:
      drawKnobStrip(painter);
      return true;
    case kFreeRunSwitch:
      drawFreeRunStrip(painter, *picture);
      return true;
    case kIndicatorLamp:
      drawIndicatorStrip(painter, *picture);
      return true;
    case kFilterTypeGrid:
      drawFilterGrid(painter, *picture);
      return true;
    case kWaveMenu:
    case kRangeMenu:
    case kSmallMenu:
    case kModMenu:
    case kBankMenu:
    case kProgramMenu:
      drawMenuBackground(painter, *picture);
      return true;
    // The pages share the picture table with the controls but are drawn by drawPageBackground.
    case kMainPage:
    case kSecondPage:
      return false;
    // Any other id found in the table is drawn as a switch, so a new picture of another kind needs
    // its own case above.
    default:
      drawSwitchStrip(painter, *picture);
      return true;
  }
}
