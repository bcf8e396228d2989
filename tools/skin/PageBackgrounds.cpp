/*
 * Paints a whole page in layers, each over the one before: the shaded base, the section panels
 * with their titles, the faces and knob scales, then the labels. drawPageBackground fixes that
 * order, and the base and panels cover what lies under them, so they have to come first. Sections
 * and controls come from the shared layout tables, filtered by page, so a moved row takes its face
 * and label with it. The label step is the one that can fail; it reports through `problem`, and
 * the painting done up to then stays on the surface.
 */
#include "PageBackgrounds.h"

#include <cmath>

#include "SkinPainter.h"

using namespace orbex_layout;

namespace {

void drawBase(SkinPainter& painter, int32_t width, int32_t height) {
  cairo_t* cr = painter.context();
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, height);
  // The shade runs from the lighter kPage at the top to kPageLow at the bottom edge.
  cairo_pattern_add_color_stop_rgb(shade, 0, palette::kPage.red, palette::kPage.green,
                                   palette::kPage.blue);
  cairo_pattern_add_color_stop_rgb(shade, 1, palette::kPageLow.red, palette::kPageLow.green,
                                   palette::kPageLow.blue);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

void drawSections(SkinPainter& painter, PageId page) {
  for (size_t i = 0; i < kSectionCount; ++i) {
    const Section& section = kSections[i];
    if (section.page != page) continue;
    painter.box(section.panel, 4, palette::kPanel, palette::kPanelEdge);
    // A section without a title is drawn as a bare panel.
    if (section.title) {
      painter.text(section.title, section.titleBox, SkinPainter::Align::kLeft, kTitleTextSize, true,
                   palette::kTitle);
    }
  }
}

// The scale around a knob tells its style: amber arc, teal ticks, green arc with three marks,
// violet dots.
void drawKnobScale(SkinPainter& painter, const LayoutRow& row) {
  cairo_t* cr = painter.context();
  const double cx = row.x + kKnobFrameSize / 2.0;
  const double cy = row.y + kKnobFrameSize / 2.0;
  // The scale runs 1.2 pixels inside the outer edge of the margin around the knob frame. The 1.6
  // wide arc of style 0 reaches 0.8 further out and so keeps 0.4 pixels clear of that edge.
  const double radius = kKnobFrameSize / 2.0 + kKnobScaleMargin - 1.2;
  // The remainder keeps the colour index in range for any non-negative style, while the shape for
  // styles from 3 up is the dots of the default case.
  const Rgb& colour = palette::kKnobStyle[row.knobStyle % kKnobStyleCount];
  // The same formula as the pointer in drawKnobFrame, so a mark at position 0.5 sits where the
  // pointer stands at value 0.5. Change both together, or the scale and the pointer drift apart.
  auto angleAt = [](double position) {
    return (kKnobStartDegrees + position * kKnobRangeDegrees - 90.0) * M_PI / 180.0;
  };
  // Fills each dot at once in the current colour, which leaves the path empty for the next one;
  // otherwise cairo would join the arcs with lines.
  auto dot = [&](double position, double size) {
    const double a = angleAt(position);
    cairo_arc(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius, size, 0, 2 * M_PI);
    cairo_fill(cr);
  };
  painter.setColour(colour);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (row.knobStyle) {
    case 0:
      cairo_set_line_width(cr, 1.6);
      cairo_arc(cr, cx, cy, radius, angleAt(0), angleAt(1));
      cairo_stroke(cr);
      break;
    case 1:
      cairo_set_line_width(cr, 1.3);
      // Eleven ticks, one per tenth of the range with both ends included. They collect in one path
      // and are stroked together after the loop.
      for (int i = 0; i <= 10; ++i) {
        const double a = angleAt(i / 10.0);
        cairo_move_to(cr, cx + std::cos(a) * (radius - 1.3), cy + std::sin(a) * (radius - 1.3));
        cairo_line_to(cr, cx + std::cos(a) * (radius + 1.3), cy + std::sin(a) * (radius + 1.3));
      }
      cairo_stroke(cr);
      break;
    case 2:
      cairo_set_line_width(cr, 1.0);
      // The arc is slightly transparent so that the three marks at the start, middle and end stand
      // out; the colour is set again at full strength before they are drawn.
      painter.setColour(colour, 0.75);
      cairo_arc(cr, cx, cy, radius, angleAt(0), angleAt(1));
      cairo_stroke(cr);
      painter.setColour(colour);
      dot(0, 1.5);
      dot(0.5, 1.5);
      dot(1, 1.5);
      break;
    default:
      // Fifteen dots make 14 equal steps, so dot 7 falls exactly on the middle of the range.
      for (int i = 0; i <= 14; ++i) dot(i / 14.0, 0.9);
      break;
  }
}

void drawRecess(SkinPainter& painter, const CRect& rect) {
  painter.box(rect, 2, palette::kRecess, palette::kRecessEdge);
}

// The spinner: a text field and its two step buttons.
void drawSpinner(SkinPainter& painter, const LayoutRow& row) {
  // The spinner's parts are laid out relative to its own corner. These are copies, so shifting
  // them to the row's position leaves the shared constants as they are.
  CRect text = kSpinnerText;
  CRect down = kSpinnerStepDown;
  CRect up = kSpinnerStepUp;
  text.offset(row.x, row.y);
  down.offset(row.x, row.y);
  up.offset(row.x, row.y);
  drawRecess(painter, text);
  painter.box(down, 2, palette::kPanelEdge, palette::kRecessEdge);
  painter.box(up, 2, palette::kPanelEdge, palette::kRecessEdge);
  painter.triangle((down.left + down.right) / 2.0, (down.top + down.bottom) / 2.0, 6, false,
                   palette::kLabel);
  painter.triangle((up.left + up.right) / 2.0, (up.top + up.bottom) / 2.0, 6, true,
                   palette::kLabel);
}

void drawButtonFace(SkinPainter& painter, const CRect& rect) {
  painter.box(rect, 3, palette::kPanelEdge, palette::kRecessEdge);
}

// Step arrows, load (arrow into a tray), save (arrow out of a tray), randomize (dice dots).
void drawCommandFace(SkinPainter& painter, const LayoutRow& row) {
  cairo_t* cr = painter.context();
  const CRect rect = row.rect();
  drawButtonFace(painter, rect);
  const double cx = (rect.left + rect.right) / 2.0;
  const double cy = (rect.top + rect.bottom) / 2.0;
  painter.setColour(palette::kLabel);
  // Three dots at cx - 6, cx and cx + 6.
  if (row.kind == ControlKind::kBoundCommand) {
    for (int i = -1; i <= 1; ++i) {
      cairo_arc(cr, cx + i * 6, cy, 1.2, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    return;
  }
  if (row.kind == ControlKind::kCommandButton) {
    // Command 15 gets the arrow pointing right; other command buttons point left. The direction
    // factor mirrors the x offsets, so the tip is at cx + 2.5 or cx - 2.5.
    const bool next = row.command == 15;
    const double direction = next ? 1 : -1;
    cairo_move_to(cr, cx - 2.5 * direction, cy - 3.5);
    cairo_line_to(cr, cx + 2.5 * direction, cy);
    cairo_line_to(cr, cx - 2.5 * direction, cy + 3.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    return;
  }
  // File buttons: a tray with an arrow into it (open) or out of it (save).
  const bool save = row.fileDialog && row.fileDialog->mode == 1;
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, cx - 4, cy + 1.5);
  cairo_line_to(cr, cx - 4, cy + 4);
  cairo_line_to(cr, cx + 4, cy + 4);
  cairo_line_to(cr, cx + 4, cy + 1.5);
  cairo_stroke(cr);
  // A row without a file dialog gets the open arrow. The arrow head is 2.75 pixels high and meets
  // the shaft below: for save the head's base is at cy - 1.6 and the shaft starts at cy - 1.5; for
  // open the shaft ends at cy - 1 and the base is at cy - 0.9. Move both together.
  painter.triangle(cx, save ? cy - 3 : cy + 0.5, 5, save, palette::kLabel);
  cairo_rectangle(cr, cx - 0.7, save ? cy - 1.5 : cy - 4.5, 1.4, 3.5);
  cairo_fill(cr);
}

void drawMainPageSwitch(SkinPainter& painter, const LayoutRow& row) {
  const CRect rect = row.rect();
  // The face is drawn smaller than the row's rectangle, 2 pixels in at the sides and 3 at top and
  // bottom.
  CRect face(rect.left + 2, rect.top + 3, rect.right - 2, rect.bottom - 3);
  painter.box(face, 5, palette::kPanel, palette::kPanelEdge);
  CRect logo(face.left + 10, face.top, face.left + 110, face.bottom);
  painter.text("ORBEX", logo, SkinPainter::Align::kLeft, 17, true, palette::kTitle);
  CRect hint(face.right - 120, face.top, face.right - 10, face.bottom);
  painter.text("SETTINGS  \xE2\x80\xBA", hint, SkinPainter::Align::kRight, 9, true,
               palette::kLabel);
}

// The second page's header: the whole band switches back to the synth. The version text is
// the editor's own, in the box left clear here.
void drawSecondPageHeader(SkinPainter& painter, const LayoutRow& row) {
  cairo_t* cr = painter.context();
  const CRect rect = row.rect();
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, rect.top, 0, rect.bottom);
  cairo_pattern_add_color_stop_rgb(shade, 0, 0.13, 0.15, 0.19);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.09, 0.10, 0.13);
  // One pixel row is left free at the bottom for the edge line drawn next.
  cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height() - 1);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  painter.fill(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), palette::kPanelEdge);
  // The header texts use fixed page coordinates, not the row's, so moving or resizing this row in
  // the layout means adjusting them by hand.
  painter.text("ORBEX", CRect(300, 18, 500, 58), SkinPainter::Align::kCentre, 34, true,
               palette::kTitle);
  painter.text("POLYPHONIC VIRTUAL-ANALOGUE SYNTHESIZER", CRect(250, 56, 550, 68),
               SkinPainter::Align::kCentre, 8, false, palette::kDim);
  // Right-aligned to end 4 pixels before kVersionArea, so the word and the version printed there
  // read as one line.
  painter.text("VERSION", CRect(320, kVersionArea.top, kVersionArea.left - 4, kVersionArea.bottom),
               SkinPainter::Align::kRight, 7.5, true, palette::kDim);
  painter.text("\xE2\x80\xB9  BACK TO THE SYNTH", CRect(16, 36, 200, 54), SkinPainter::Align::kLeft,
               9, true, palette::kLabel);
}

void drawFaces(SkinPainter& painter, PageId page) {
  for (size_t i = 0; i < kLayoutRowCount; ++i) {
    const LayoutRow& row = kLayoutRows[i];
    if (row.page != page) continue;
    switch (row.kind) {
      case ControlKind::kKnob:
        drawKnobScale(painter, row);
        break;
      case ControlKind::kValueSpinner:
        drawSpinner(painter, row);
        break;
      case ControlKind::kNumericDisplay:
      case ControlKind::kTextDisplay:
        drawRecess(painter, row.rect());
        break;
      case ControlKind::kCommandButton:
      case ControlKind::kBoundCommand:
      case ControlKind::kFileButton:
        drawCommandFace(painter, row);
        break;
      case ControlKind::kPageArea:
        if (page == PageId::kMain) {
          drawMainPageSwitch(painter, row);
        } else {
          drawSecondPageHeader(painter, row);
        }
        break;
      // Other kinds of control get no face on the page, though their labels are still drawn by
      // drawLabels.
      default:
        break;
    }
  }
}

SkinPainter::Align alignFor(LabelSide side) {
  // Alignment is opposite to the side: a label left of its control is right-aligned, so its text
  // ends next to the control.
  if (side == LabelSide::kLeft) return SkinPainter::Align::kRight;
  if (side == LabelSide::kRight) return SkinPainter::Align::kLeft;
  return SkinPainter::Align::kCentre;
}

bool drawLabels(SkinPainter& painter, PageId page, std::string& problem) {
  for (size_t i = 0; i < kLayoutRowCount; ++i) {
    const LayoutRow& row = kLayoutRows[i];
    const CRect box = labelBox(row);
    // An empty box means the row has no label to draw, so its text is not measured either.
    if (row.page != page || box.isEmpty()) continue;
    // Measured with the same size and weight as the drawing call below, or the check would not
    // hold for the text shown. A label exactly as wide as its box passes.
    if (painter.textWidth(row.label, kLabelTextSize, false) > box.width()) {
      problem = std::string("label \"") + row.label + "\" of tag " + std::to_string(row.tag) +
                " is wider than its box of " + std::to_string(box.width()) + " pixels";
      return false;
    }
    painter.text(row.label, box, alignFor(row.labelSide), kLabelTextSize, false, palette::kLabel);
  }
  return true;
}

}  // namespace

bool drawPageBackground(SkinPainter& painter, PageId page, std::string& problem) {
  // Both page ids must have an entry in the picture table, since the result is used without a
  // check.
  const SkinPicture& picture = *findSkinPicture(page == PageId::kMain ? kMainPage : kSecondPage);
  drawBase(painter, picture.width, picture.height);
  drawSections(painter, page);
  drawFaces(painter, page);
  return drawLabels(painter, page, problem);
}
