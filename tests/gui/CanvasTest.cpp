// The canvas of the drawing backend (cairo on Linux, GDI+ on Windows): rectangles on whole
// device pixels at every zoom, picture parts (offset, resolution, opacity) and aligned, clipped
// text.
#include <cmath>

#include "GuiRig.h"
#include "gui/FontIds.h"

using namespace gui_test;

namespace {

// Draws single shapes, pictures and texts on an in-memory canvas that starts out black, then reads
// the device pixels back. Coordinates passed to the canvas are layout pixels, while those read
// back are device pixels, so expected values grow with the scale. Shapes and picture copies are
// checked exactly; text is checked by the bounds of its ink with some tolerance, since glyph
// shapes depend on the font and the backend.
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};

struct ScaleCase {
  double scale;
  CRect device;  // where the layout rectangle (2, 3, 6, 5) lands
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// Each edge is scaled and rounded by itself, halves going up. At 1.5 the top 3 becomes 4.5 and
// then 5, the bottom 5 becomes 7.5 and then 8, so two layout rows cover three device rows.
TEST_P(CanvasScale, FillCoversTheNearestDevicePixels) {
  CanvasRig rig(20, 20, GetParam().scale);
  rig.canvas().fillRect(CRect(2, 3, 6, 5), kRed);
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 20, 20)), GetParam().device);
  EXPECT_EQ(rig.litPixels(CRect(0, 0, 20, 20)),
            GetParam().device.width() * GetParam().device.height())
      << "every pixel inside is fully covered, none outside";
  // An exact match of the colour rules out a blended, half-covered edge.
  EXPECT_EQ(rig.pixel(GetParam().device.left, GetParam().device.top), argb(kRed));
}

INSTANTIATE_TEST_SUITE_P(Zooms, CanvasScale,
                         ::testing::Values(ScaleCase{1.0, CRect(2, 3, 6, 5)},
                                           ScaleCase{1.5, CRect(3, 5, 9, 8)},
                                           ScaleCase{2.0, CRect(4, 6, 12, 10)}));

TEST(Canvas, FrameIsAOnePixelOutlineInside) {
  CanvasRig rig(12, 12, 1.0);
  rig.canvas().frameRect(CRect(2, 2, 8, 6), kRed);
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 12, 12)), CRect(2, 2, 8, 6));
  // Two rows of 6 and, between them, two columns of the remaining 2 pixels, so the corners count
  // once: 16.
  EXPECT_EQ(rig.litPixels(CRect(0, 0, 12, 12)), 2 * 6 + 2 * 2);
  EXPECT_EQ(rig.litPixels(CRect(3, 3, 7, 5)), 0) << "the inside stays empty";
}

TEST(Canvas, StraightLinesCoverBothEnds) {
  CanvasRig rig(12, 12, 2.0);
  rig.canvas().line(CPoint(1, 1), CPoint(4, 1), kRed);
  // The end point's own pixel belongs to the line, so it covers layout columns 1 to 4, which at
  // scale 2 are device columns 2 to 9.
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 12, 12)), CRect(2, 2, 10, 4));
  EXPECT_EQ(rig.pixel(9, 3), argb(kRed)) << "crisp: fully covered";
}

TEST(Canvas, OriginAndClipAreRestoredTogether) {
  CanvasRig rig(20, 20, 1.0);
  Canvas& canvas = rig.canvas();
  canvas.save();
  canvas.translate(10, 5);
  // The clip is given in the moved coordinates, so it lands at (10, 5, 12, 7) and cuts the 4 × 4
  // fill down to 2 × 2.
  canvas.clip(CRect(0, 0, 2, 2));
  canvas.fillRect(CRect(0, 0, 4, 4), kRed);
  canvas.restore();
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 20, 20)), CRect(10, 5, 12, 7));
  // With the old origin or clip still in force this fill could not reach pixel (0, 0).
  canvas.fillRect(CRect(0, 0, 1, 1), kGreen);
  EXPECT_EQ(rig.pixel(0, 0), argb(kGreen)) << "origin and clip are back";
}

// Column x of the strip has red 20 * x.
uint32_t columnStrip(int32_t x, int32_t /*y*/) {
  // Column 0 is black and would count as unlit, so tests that measure bounds start at a later
  // column.
  return 0xff000000u | (uint32_t(20 * x) << 16);
}

TEST(Canvas, PictureTakesThePartAtTheSourceOffset) {
  const SkinImage strip = makeImage(8, 2, columnStrip);
  CanvasRig rig(10, 10, 1.0);
  rig.canvas().drawImage(strip, 1, CRect(3, 3, 5, 5), CPoint(4, 0), false);
  EXPECT_EQ(rig.pixel(3, 3), columnStrip(4, 0));
  // One pixel right and down from the corner shows column 4 + 1, so the part is copied one to one.
  EXPECT_EQ(rig.pixel(4, 4), columnStrip(5, 0));
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 10, 10)), CRect(3, 3, 5, 5));
}

TEST(Canvas, PicturePartBeyondThePictureDrawsOnlyWhatExists) {
  const SkinImage strip = makeImage(8, 2, columnStrip);
  CanvasRig rig(10, 10, 1.0);
  rig.canvas().drawImage(strip, 1, CRect(0, 0, 4, 2), CPoint(6, 0), false);
  // Columns 6 and 7 are the last of the strip. The other two columns asked for stay black instead
  // of wrapping round or stretching the picture.
  EXPECT_EQ(rig.litBounds(CRect(0, 0, 10, 10)), CRect(0, 0, 2, 2));
}

// Half-transparent red, premultiplied.
uint32_t halfRed(int32_t, int32_t) {
  // Full red at alpha 0x80 is stored as red 0x80, because the colour is already multiplied by the
  // alpha.
  return 0x80800000u;
}

TEST(Canvas, OpaqueCopyIgnoresAlphaTransparentBlends) {
  const SkinImage picture = makeImage(2, 2, halfRed);
  struct Case {
    bool transparent;
    uint32_t expectedGreen;
  };
  // Blending keeps 255 - 128 = 127 parts of the green below, while the plain copy replaces it with
  // 0. Red is 0x80 both times, as the background has none to add. The tolerance of 1 allows for
  // rounding in the backend.
  for (const Case& c : {Case{false, 0}, Case{true, 127}}) {
    CanvasRig rig(4, 4, 1.0);
    rig.canvas().fillRect(CRect(0, 0, 4, 4), kGreen);
    rig.canvas().drawImage(picture, 1, CRect(0, 0, 2, 2), CPoint(), c.transparent);
    const uint32_t pixel = rig.pixel(1, 1);
    EXPECT_EQ((pixel >> 16) & 0xff, 0x80u) << "transparent " << c.transparent;
    EXPECT_NEAR(double((pixel >> 8) & 0xff), double(c.expectedGreen), 1.0)
        << "transparent " << c.transparent;
  }
}

// A 2x picture: each layout pixel is a 2 × 2 block, the left half of each block brighter.
uint32_t fineColumns(int32_t x, int32_t /*y*/) {
  return x % 2 ? 0xff400000u : 0xffc00000u;
}

TEST(Canvas, TwoTimesPictureIsCopiedExactlyAtScaleTwoAndScaledElsewhere) {
  const SkinImage picture = makeImage(8, 4, fineColumns);  // 4 × 2 layout pixels
  struct Case {
    double scale;
    CRect device;
  };
  for (const Case& c :
       {Case{2.0, CRect(0, 0, 8, 4)}, Case{1.5, CRect(0, 0, 6, 3)}, Case{1.0, CRect(0, 0, 4, 2)}}) {
    CanvasRig rig(10, 10, c.scale);
    rig.canvas().drawImage(picture, 2, CRect(0, 0, 4, 2), CPoint(), false);
    EXPECT_EQ(rig.litBounds(CRect(0, 0, 10, 10)), c.device) << "scale " << c.scale;
    // Only here does one picture pixel meet one device pixel, so exact colours can be expected; at
    // the other scales they are mixed and just the size is checked.
    if (c.scale == 2.0) {
      EXPECT_EQ(rig.pixel(0, 0), 0xffc00000u);
      EXPECT_EQ(rig.pixel(1, 0), 0xff400000u);
    }
  }
}

struct AlignCase {
  int32_t align;
  const char* name;
};

TEST(Canvas, TextLandsInsideItsRectangleAlignedAndCentredVertically) {
  const CRect box(10, 10, 130, 34);
  CRect left, centre, right;
  for (const AlignCase& c : {AlignCase{kLeftText, "left"}, AlignCase{kCenterText, "centre"},
                             AlignCase{kRightText, "right"}}) {
    // A fresh canvas for each alignment keeps the ink of the previous text out of the bounds.
    CanvasRig rig(140, 44, 1.0);
    rig.canvas().drawText("Filter Cutoff", box, c.align, kFontNormal, kWhiteCColor);
    const CRect lit = rig.litBounds(CRect(0, 0, 140, 44));
    ASSERT_FALSE(lit.isEmpty()) << c.name;
    // Cutting the ink's bounds with the box changes nothing only if they already lie within it.
    EXPECT_EQ(lit.intersection(box), lit) << c.name << ": nothing outside the rectangle";
    // The ink is measured, not the line height. This text has no descenders, so its middle may sit
    // a little off the centre at 22.
    EXPECT_NEAR((lit.top + lit.bottom) / 2.0, (box.top + box.bottom) / 2.0, 3.0) << c.name;
    (c.align == kLeftText ? left : c.align == kCenterText ? centre : right) = lit;
  }
  EXPECT_LE(left.left - 10, 2);
  EXPECT_LE(130 - right.right, 2);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 70.0, 2.0);
  // Text that filled the whole box would pass both edge checks above; the strict order shows that
  // alignment really moves it.
  EXPECT_LT(left.left, centre.left);
  EXPECT_LT(centre.left, right.left);
}

TEST(Canvas, TextIsClippedToItsRectangle) {
  CanvasRig rig(60, 30, 1.0);
  const CRect box(5, 5, 25, 25);
  rig.canvas().drawText("A very long parameter name", box, kLeftText, kFontNormal, kWhiteCColor);
  const CRect lit = rig.litBounds(CRect(0, 0, 60, 30));
  // Needed because empty bounds would pass the next check without any text drawn.
  EXPECT_FALSE(lit.isEmpty());
  EXPECT_EQ(lit.intersection(box), lit);
}

TEST(Canvas, EightBitTextIsDrawnAndLeavesTheCanvasWorking) {
  CanvasRig rig(80, 40, 1.0);
  // The byte e9 announces a longer UTF-8 sequence, but a space follows, so the string is not valid
  // UTF-8. Cairo keeps a context in an error state after such a string and then ignores further
  // drawing, which is why a rectangle is drawn afterwards.
  const std::string latin1 = "Caf\xe9 \xb5s \x85";  // Latin-1, not UTF-8
  EXPECT_GT(rig.canvas().textWidth(latin1, kFontNormal), 20);
  rig.canvas().drawText(latin1, CRect(0, 0, 80, 20), kLeftText, kFontNormal, kWhiteCColor);
  EXPECT_GT(rig.litPixels(CRect(0, 0, 80, 20)), 20);
  rig.canvas().fillRect(CRect(0, 30, 4, 34), kRed);
  EXPECT_EQ(rig.pixel(1, 31), argb(kRed)) << "later drawing still works";
}

TEST(Canvas, FontHeightsAndWidthsInLayoutPixels) {
  CanvasRig one(200, 40, 1.0);
  CanvasRig two(400, 80, 2.0);
  const int32_t normal = one.canvas().textWidth("Resonance", kFontNormal);
  const int32_t small = one.canvas().textWidth("Resonance", kFontSmall);
  EXPECT_GT(normal, 30);
  EXPECT_LT(small, normal) << "11 pixels is narrower than 12";
  EXPECT_NEAR(two.canvas().textWidth("Resonance", kFontNormal), normal, 2)
      << "widths stay in layout pixels at any zoom";
  // Measuring without a canvas has to agree with measuring on one at scale 1.
  EXPECT_EQ(measureTextWidth("Resonance", kFontNormal), normal);
  EXPECT_EQ(one.canvas().textWidth("", kFontNormal), 0);

  // A capital stands about as high as the font's pixel height allows, and twice that at 2x.
  one.canvas().drawText("H", CRect(0, 0, 40, 40), kLeftText, kFontNormal, kWhiteCColor);
  two.canvas().drawText("H", CRect(0, 0, 40, 40), kLeftText, kFontNormal, kWhiteCColor);
  const int32_t capital = one.litBounds(CRect(0, 0, 200, 40)).height();
  EXPECT_GE(capital, 7);
  EXPECT_LE(capital, 11);
  // The text box is in layout pixels on both canvases, but the bounds are in device pixels, hence
  // the factor 2.
  EXPECT_NEAR(two.litBounds(CRect(0, 0, 400, 80)).height(), 2 * capital, 2);
}

}  // namespace
