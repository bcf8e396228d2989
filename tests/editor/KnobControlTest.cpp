// Knob movement, frames, reset, stepping and the wheel, through the offscreen window.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/EditorRig.h"
#include "editor/KnobControl.h"
#include "gui/CBitmap.h"
#include "gui/MouseButtons.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kKnob = TestEditor::kKnobTag;  // "Osc 1 Mix", 0..100

class KnobTest : public ::testing::Test {
 protected:
  // Opening in SetUp gives each test a built frame to click in.
  void SetUp() override { rig.open(); }
  CPoint centre() const { return EditorRig::centre(TestEditor::kKnobRect); }
  // The knob's centre as circularValue measures it (integer halves of its size).
  CPoint pivot() const {
    // For the rectangle 162, 25, 187, 50 the halves of 25 round down to 12, giving the point 174,
    // 37.
    const CRect& r = TestEditor::kKnobRect;
    return CPoint(r.left + r.width() / 2, r.top + r.height() / 2);
  }
  void setKnob(float value) {
    rig.plugin().setParameter(kKnob, value);
    // idle() runs so the editor can take up the new value before the mouse acts on it. The log is
    // cleared last and then holds only what the gesture causes.
    rig.editor().idle();
    EditorRig::clearRequests();
  }
  float knob() { return rig.plugin().getParameter(kKnob); }

  testsupport::ScratchConfig config;
  EditorRig rig;
};

TEST_F(KnobTest, LinearDragCoversTheRangeIn240PixelsAndClamps) {
  rig.editor().setKnobMode(2);
  setKnob(0.25f);
  // 120 of 240 pixels is half the range, so 0.25 becomes 0.75. Each later drag starts from the
  // value the previous one left: 0.75 + 0.5 is held at 1, and 600 pixels down, 2.5 ranges, stops
  // at 0.
  rig.window().drag(centre(), CPoint(centre().x, centre().y - 120));
  EXPECT_FLOAT_EQ(knob(), 0.75f);
  rig.window().drag(centre(), CPoint(centre().x + 40, centre().y - 120));
  EXPECT_FLOAT_EQ(knob(), 1.0f);
  rig.window().drag(centre(), CPoint(centre().x, centre().y + 600));
  EXPECT_FLOAT_EQ(knob(), 0.0f);
}

TEST_F(KnobTest, CircularClickAtThreeOClockGivesTheAngleOnTheScale) {
  rig.editor().setKnobMode(1);
  setKnob(0.5f);
  rig.window().click(CPoint(pivot().x + 10, pivot().y));
  const auto requests = EditorRig::requests();
  ASSERT_FALSE(requests.empty());
  // A start value outside 0 to 1, so the check fails if no automation was sent. The loop keeps the
  // last value sent.
  float sent = -1.0f;
  for (const HostRequest& r : requests)
    if (r.opcode == audioMasterAutomate && r.index == kKnob) sent = r.value;
  // Three o'clock is 90 degrees clockwise from the top, and the scale begins 150 degrees before
  // the top: 240 / 330 is about 0.727. The parameter itself holds whole steps, so reading it back
  // needs the wider tolerance below.
  EXPECT_NEAR(sent, (90.0f + 150.0f) / 330.0f, 0.001f);
  EXPECT_NEAR(knob(), 0.727f, 0.01f);  // to within one of the parameter's integer steps
}

TEST_F(KnobTest, CircularJumpAcrossTheGapIsIgnored) {
  rig.editor().setKnobMode(1);
  setKnob(0.1f);
  // About 0.9 on the scale: 147 degrees clockwise from the top.
  rig.window().click(CPoint(pivot().x + 5, pivot().y + 8));
  // Going from 0.1 to about 0.9 in one move would cross the gap between the scale's ends, so the
  // value must stay. Only automation is ruled out below; edit brackets may still be logged.
  EXPECT_FLOAT_EQ(knob(), 0.1f);
  const auto requests = EditorRig::requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                           [](const HostRequest& r) { return r.opcode == audioMasterAutomate; }));
}

TEST_F(KnobTest, ControlClickResetsToTheNormalizedDefault) {
  setKnob(0.9f);
  rig.window().click(centre(), kLButton | kControl);
  EXPECT_FLOAT_EQ(knob(), rig.plugin().getParameterDefault(kKnob));
  EXPECT_FLOAT_EQ(knob(), 0.5f);
}

TEST_F(KnobTest, AltClickStepsByTheHalfPressedAndKeepsSteppingWhileHeld) {
  setKnob(0.5f);
  const CRect& r = TestEditor::kKnobRect;
  // Two pixels below the top edge lies in the upper half, which steps up; the click near the
  // bottom edge steps down again, back to 50.
  rig.window().click(CPoint(centre().x, r.top + 2), kLButton | kAlt);
  EXPECT_EQ(rig.plugin().getParameterValue(kKnob), 51);
  rig.window().click(CPoint(centre().x, r.bottom - 2), kLButton | kAlt);
  EXPECT_EQ(rig.plugin().getParameterValue(kKnob), 50);

  const uint32_t before = rig.window().clockMilliseconds();
  rig.window().press(CPoint(centre().x, r.top + 2), kLButton | kAlt);
  rig.window().hold(1000);
  rig.window().release();
  rig.window().run();
  const int32_t steps = rig.plugin().getParameterValue(kKnob) - 50;
  // 1000 ms at about 200 ms a step gives around five, and the bounds leave room for the step at
  // the press and for timing.
  EXPECT_GE(steps, 4);  // one step about every 200 ms of holding
  EXPECT_LE(steps, 7);
  EXPECT_GE(rig.window().clockMilliseconds() - before, 1000u);
}

TEST_F(KnobTest, WheelMovesOneIntegerStep) {
  setKnob(0.5f);
  EXPECT_TRUE(rig.window().wheel(centre(), 1.0f));
  EXPECT_EQ(rig.plugin().getParameterValue(kKnob), 51);
  EXPECT_TRUE(rig.window().wheel(centre(), -1.0f));
  EXPECT_TRUE(rig.window().wheel(centre(), -1.0f));
  EXPECT_EQ(rig.plugin().getParameterValue(kKnob), 49);
}

TEST(KnobFrames, FramesComeFromFiveColumnsFilledColumnByColumn) {
  auto* knob = new KnobControl(CRect(0, 0, 25, 25), nullptr, 0, nullptr, 55, 330.0f, 0.0f, false);
  // The value scales to the last index: 1.0 gives 54 and 0.5 gives 27. With 55 frames in five
  // columns of 11, frame 54 is column 4, row 10, and frame 27 is column 2, row 5.
  EXPECT_EQ(knob->frameIndex(1.0f), 54);
  EXPECT_EQ(knob->frameSource(1.0f), CPoint(4 * 25, 10 * 25));
  EXPECT_EQ(knob->frameIndex(0.5f), 27);
  EXPECT_EQ(knob->frameSource(0.5f), CPoint(2 * 25, 5 * 25));
  EXPECT_EQ(knob->frameSource(0.0f), CPoint(0, 0));
  // The test made the knob with new and attached it to no parent, so it releases its own
  // reference.
  knob->forget();

  // The last argument set to true means a single column, so frame 54 lies 54 cells down.
  auto* column = new KnobControl(CRect(0, 0, 25, 25), nullptr, 0, nullptr, 55, 330.0f, 0.0f, true);
  EXPECT_EQ(column->frameSource(1.0f), CPoint(0, 54 * 25));
  column->forget();
}

// The drawn knob shows the strip's cell: the window's pixels are the picture's at that cell.
TEST_F(KnobTest, DrawnKnobCopiesItsStripCell) {
  CBitmap* strip = new CBitmap(5);
  int32_t resolution = 0;
  const auto image = strip->image(1.0, resolution);
  strip->forget();
  ASSERT_TRUE(image);
  // The cell positions below count picture pixels one to one, which holds only at resolution 1.
  ASSERT_EQ(resolution, 1);
  const CRect& r = TestEditor::kKnobRect;
  auto cellMatches = [&](const CPoint& source) {
    // Samples 25 points, at offsets 2, 7, 12, 17 and 22 each way.
    for (int32_t dy = 2; dy < 25; dy += 5)
      for (int32_t dx = 2; dx < 25; dx += 5) {
        // The stride is in bytes and a pixel takes four, hence the division. The mask leaves the
        // top byte out of the comparison.
        const uint32_t want = image->pixels[(source.y + dy) * (image->stride / 4) + source.x + dx];
        if ((rig.window().pixel(r.left + dx, r.top + dy) & 0xFFFFFFu) != (want & 0xFFFFFFu))
          return false;
      }
    return true;
  };
  setKnob(1.0f);
  rig.editor().idle();
  // Frame 54 at column 4, row 10 of 25-pixel cells; the half-way value below uses frame 27 at
  // column 2, row 5.
  EXPECT_TRUE(cellMatches(CPoint(100, 250)));
  setKnob(0.5f);
  rig.editor().idle();
  EXPECT_TRUE(cellMatches(CPoint(50, 125)));
}

}  // namespace
