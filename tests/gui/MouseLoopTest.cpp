// Mouse loops driven by the offscreen window's input queue: drags, holds on the virtual clock,
// redraws while the loop runs, and no second press while one is running.
#include "GuiRig.h"
#include "gui/CViewContainer.h"

using namespace gui_test;

namespace {

// Runs controls whose mouse() keeps polling until the button is up, fed by events queued on an
// offscreen window. press, moveTo, hold and release only queue; run() then delivers the press, and
// the control's own reads of the buttons take the events after it. One control follows the pointer
// and records what it saw, the other counts steps and can wait on the frame between them. The
// tests check the positions, repaints, nesting and clock that result, and that each loop comes to
// an end.
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

// Follows the pointer while the left button is held, as the editor's controls do.
class DragControl : public CControl {
 public:
  explicit DragControl(const CRect& size) : CControl(size) {}
  void mouse(CDrawContext* context, CPoint& where, int32_t /*buttons*/) override {
    ++presses;
    // running counts the mouse() calls now active and depth keeps its highest value, so a press
    // delivered inside a running loop would leave depth at 2.
    depth = std::max(depth, ++running);
    CPoint p;
    getMousePosition(context, p);
    start = where;
    path.push_back(p);
    // Reading the buttons is what moves the queue on, so the position has to be read after it to
    // belong to the same event.
    while (context->getMouseButtons() & kLButton) {
      getMousePosition(context, p);
      path.push_back(p);
      setValue(static_cast<float>(p.x));
      setDirty(true);
      // Lets the frame repaint from within the loop; without it the dirty control would not be
      // redrawn until mouse() returned.
      doIdleStuff();
    }
    --running;
  }
  void draw(CDrawContext* context) override {
    // The colour shows whether a drag has stored a position yet: red at value 0, blue once x is
    // above 0.
    if (Canvas* canvas = context->canvas()) canvas->fillRect(size_, value_ > 0 ? kBlue : kRed);
    CView::draw(context);
  }
  int32_t presses = 0, running = 0, depth = 0;
  CPoint start;
  std::vector<CPoint> path;
};

// Steps while the button is held, waiting 200 ms between steps.
class HoldControl : public CControl {
 public:
  HoldControl(const CRect& size, uint32_t interval) : CControl(size), interval_(interval) {}
  void mouse(CDrawContext* context, CPoint&, int32_t) override {
    while (context->getMouseButtons() & (kLButton | kRButton)) {
      ++steps;
      // Waiting moves the window's virtual clock on; with an interval of 0 the loop spins and the
      // clock stands still.
      if (interval_) getFrame()->wait(interval_);
    }
  }
  int32_t steps = 0;

 private:
  uint32_t interval_;
};

TEST(MouseLoop, DragFollowsEveryMoveInTheControlsParentCoordinates) {
  FrameRig rig(200, 100);
  auto* page = new CViewContainer(CRect(50, 20, 200, 100), &rig.frame());
  auto* control = new DragControl(CRect(0, 0, 100, 40));
  page->addView(control);
  rig.frame().addView(page);
  // Four moves of (10, 5) each. The page's origin (50, 20) comes off every point, so the press at
  // (60, 30) is seen as (10, 10) and the last move as (50, 30).
  rig.window().drag(CPoint(60, 30), CPoint(100, 50), kLButton, 4);
  EXPECT_EQ(control->presses, 1);
  EXPECT_EQ(control->start, CPoint(10, 10));
  EXPECT_EQ(control->path,
            (std::vector<CPoint>{{10, 10}, {10, 10}, {20, 15}, {30, 20}, {40, 25}, {50, 30}}))
      << "before the loop, the read that takes the press, then one read per move";
}

TEST(MouseLoop, DirtyViewsAreRedrawnWhileTheLoopRuns) {
  FrameRig rig(100, 50);
  auto* control = new DragControl(CRect(0, 0, 50, 50));
  rig.frame().addView(control);
  rig.frame().idle();
  // Taken after the first idle, so that the initial paint is not counted.
  const int32_t before = rig.frame().paintCount();
  rig.window().press(CPoint(10, 10));
  rig.window().moveTo(CPoint(20, 10));
  rig.window().moveTo(CPoint(30, 10));
  rig.window().release();
  rig.window().run();
  // The loop passes three times, for the press and the two moves; a paint after the loop may add
  // to that.
  EXPECT_GE(rig.frame().paintCount() - before, 3) << "one paint per idle of the loop";
  EXPECT_EQ(rig.pixelAt(5, 5), argb(kBlue));
}

TEST(MouseLoop, PressesQueuedDuringALoopWaitForItToEnd) {
  FrameRig rig(100, 50);
  auto* control = new DragControl(CRect(0, 0, 50, 50));
  rig.frame().addView(control);
  rig.window().press(CPoint(10, 10));
  rig.window().moveTo(CPoint(12, 10));
  rig.window().press(CPoint(30, 30));  // the first loop ends before this one
  rig.window().release();
  rig.window().run();
  EXPECT_EQ(control->presses, 2);
  // presses alone would also be 2 if the second press had been handled inside the first loop;
  // depth tells the two apart.
  EXPECT_EQ(control->depth, 1) << "never nested";
  EXPECT_EQ(control->start, CPoint(30, 30));
}

TEST(MouseLoop, ALoopEndsWhenTheQueueRunsDry) {
  FrameRig rig(100, 50);
  auto* control = new DragControl(CRect(0, 0, 50, 50));
  rig.frame().addView(control);
  rig.window().press(CPoint(10, 10));
  rig.window().moveTo(CPoint(20, 20));
  rig.window().run();  // no release queued
  EXPECT_EQ(control->presses, 1);
  // With nothing left to read the window reports the button as up; otherwise run() would never
  // return.
  EXPECT_EQ(rig.frame().getMouseButtons(), 0);
}

TEST(MouseLoop, HoldKeepsTheButtonDownOnTheVirtualClock) {
  struct Case {
    uint32_t hold;
    int32_t steps;  // the first read, then one each 200 ms of the hold
  };
  // 1000 ms holds five steps of 200 and the first read makes 6; 1100 ms is rounded up to six steps
  // and gives 7. Even a hold of 0 yields one step after the first.
  for (const Case& c : {Case{0, 2}, Case{200, 2}, Case{1000, 6}, Case{1100, 7}}) {
    FrameRig rig(100, 50);
    auto* control = new HoldControl(CRect(0, 0, 50, 50), 200);
    rig.frame().addView(control);
    rig.window().press(CPoint(10, 10), kRButton);
    rig.window().hold(c.hold);
    rig.window().release();
    rig.window().run();
    EXPECT_EQ(control->steps, c.steps) << "hold " << c.hold;
    EXPECT_GE(rig.window().clockMilliseconds(), c.hold) << "hold " << c.hold;
  }
}

TEST(MouseLoop, HoldInALoopThatNeverWaitsStillEnds) {
  FrameRig rig(100, 50);
  auto* control = new HoldControl(CRect(0, 0, 50, 50), 0);
  rig.frame().addView(control);
  rig.window().press(CPoint(10, 10));
  rig.window().hold(500);
  rig.window().release();
  // The control never waits, so the hold cannot run out by the clock. That run() returns at all is
  // the main check.
  rig.window().run();
  EXPECT_GT(control->steps, 1);
  EXPECT_EQ(rig.window().clockMilliseconds(), 0u) << "nothing waited";
}

TEST(MouseLoop, HoverListenerSeesTheLoopsView) {
  FrameRig rig(100, 50);
  auto* control = new DragControl(CRect(0, 0, 50, 50));
  rig.frame().addView(control);
  struct Hover : CFrame::HoverListener {
    void hoverChanged(CView* view) override { seen.push_back(view); }
    std::vector<CView*> seen;
  } hover;
  rig.frame().setHoverListener(&hover);
  rig.window().drag(CPoint(10, 10), CPoint(80, 10));  // ends outside the control
  // One entry for reaching the control and a null one for leaving it at x = 50; moves within the
  // same view add nothing.
  EXPECT_EQ(hover.seen, (std::vector<CView*>{control, nullptr}));
  // The listener is a local declared after the rig and is destroyed first, so the frame must not
  // keep its address.
  rig.frame().setHoverListener(nullptr);
}

}  // namespace
