// Containers: drawing order and coordinates, ownership on removal, and where presses and wheel
// turns go.
#include "GuiRig.h"
#include "gui/CViewContainer.h"

using namespace gui_test;

namespace {

// Builds small view trees and checks what reaches each child: paint, presses, wheel turns and the
// end of its life. Solid views show the drawing order through their colours and draw counts, while
// tracked views note the last event they got and raise a flag when destroyed. Most tests go
// through a frame in an offscreen window, where idle() brings the picture up to date and clicks
// arrive in frame coordinates. The update test draws a page straight onto a canvas instead, so
// that it alone decides when drawing happens.
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

// Records events without running a mouse loop, so a click is over as soon as mouse() returns. The
// flag is optional, but when given it must outlive the view, since the destructor writes to it.
class TrackedView : public SolidView {
 public:
  TrackedView(const CRect& size, bool* destroyed) : SolidView(size, kRed), destroyed_(destroyed) {}
  void mouse(CDrawContext*, CPoint& where, int32_t buttons) override {
    ++presses;
    lastPress = where;
    lastButtons = buttons;
  }
  bool onWheel(CDrawContext*, const CPoint& where, float distance) override {
    ++wheels;
    lastWheel = where;
    lastDistance = distance;
    // Reports the turn as used; the window's wheel() hands this result back to the test.
    return true;
  }
  int32_t presses = 0, wheels = 0, lastButtons = 0;
  CPoint lastPress, lastWheel;
  float lastDistance = 0;

 protected:
  // Protected, so a test cannot delete the view or put it on the stack; it ends through forget()
  // when the last reference goes.
  ~TrackedView() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

TEST(CViewContainer, ChildrenDrawInTheOrderAddedRelativeToTheContainer) {
  FrameRig rig(100, 60);
  auto* page = new CViewContainer(CRect(20, 10, 80, 50), &rig.frame());
  page->addView(new SolidView(CRect(0, 0, 20, 20), kRed));
  page->addView(new SolidView(CRect(10, 10, 30, 30), kBlue));
  rig.frame().addView(page);
  rig.frame().idle();
  EXPECT_EQ(rig.pixelAt(20, 10), argb(kRed)) << "child (0, 0) is the container's top left";
  // In frame coordinates red covers (20, 10, 40, 30) and blue (30, 20, 50, 40), so (35, 25) lies
  // in both and (45, 35) in blue alone.
  EXPECT_EQ(rig.pixelAt(35, 25), argb(kBlue)) << "the later child lies over the earlier one";
  EXPECT_EQ(rig.pixelAt(45, 35), argb(kBlue));
  EXPECT_EQ(rig.pixelAt(19, 10), argb(kBlackCColor));
}

TEST(CViewContainer, RemovalWithoutReleaseKeepsTheViewReleaseForgetsIt) {
  FrameRig rig(100, 60);
  bool keptDestroyed = false, releasedDestroyed = false;
  auto* kept = new TrackedView(CRect(0, 0, 10, 10), &keptDestroyed);
  auto* released = new TrackedView(CRect(20, 0, 30, 10), &releasedDestroyed);
  rig.frame().addView(kept);
  rig.frame().addView(released);
  ASSERT_EQ(rig.frame().getNbViews(), 2);

  // With false the container lets go of the view but leaves its reference to the caller, who must
  // release it or add it again.
  EXPECT_TRUE(rig.frame().removeView(kept, false));
  EXPECT_FALSE(keptDestroyed);
  EXPECT_FALSE(rig.frame().isChild(kept));
  EXPECT_EQ(kept->getParentView(), nullptr);
  EXPECT_FALSE(rig.frame().removeView(kept, false)) << "no longer a child";

  EXPECT_TRUE(rig.frame().removeView(released, true));
  EXPECT_TRUE(releasedDestroyed);

  // The kept one can come back and the frame owns it again.
  rig.frame().addView(kept);
  EXPECT_TRUE(rig.frame().isChild(kept));
  // Closing here, not at the end of the scope, matters: the flags are declared after the rig and
  // would be gone before its destructor destroyed the view that writes to them.
  rig.close();
  EXPECT_TRUE(keptDestroyed) << "the frame forgot its child when it went";
}

TEST(CViewContainer, RemovedViewsAreNoLongerDrawn) {
  FrameRig rig(40, 20);
  auto* view = new SolidView(CRect(0, 0, 10, 10), kRed);
  // The second reference keeps the view alive through removeView(view, true), which drops the one
  // the frame had taken over. One is left to check and to forget at the end.
  view->remember();
  rig.frame().addView(view);
  rig.frame().idle();
  ASSERT_EQ(rig.pixelAt(5, 5), argb(kRed));
  rig.frame().removeView(view, true);
  rig.frame().idle();
  EXPECT_EQ(rig.pixelAt(5, 5), argb(kBlackCColor)) << "its place was painted again";
  EXPECT_EQ(view->references(), 1);
  view->forget();
}

TEST(CViewContainer, PressGoesToTheTopmostEnabledViewInItsCoordinates) {
  FrameRig rig(100, 60);
  auto* page = new CViewContainer(CRect(10, 10, 90, 50), &rig.frame());
  auto* below = new TrackedView(CRect(0, 0, 40, 40), nullptr);
  auto* above = new TrackedView(CRect(20, 0, 40, 40), nullptr);
  page->addView(below);
  page->addView(above);
  rig.frame().addView(page);

  // (35, 15) is (25, 5) in the page, where both views lie; the one added last is on top and gets
  // the press.
  rig.window().click(CPoint(35, 15), kLButton | kShift);
  EXPECT_EQ(above->presses, 1);
  EXPECT_EQ(below->presses, 0);
  EXPECT_EQ(above->lastPress, CPoint(25, 5)) << "the page's coordinates";
  EXPECT_EQ(above->lastButtons, kLButton | kShift);

  above->setMouseEnabled(false);
  rig.window().click(CPoint(35, 15));
  EXPECT_EQ(below->presses, 1) << "a disabled view lets the press through";

  rig.window().click(CPoint(5, 5));
  // One press each from the two clicks before; this one adds none.
  EXPECT_EQ(below->presses + above->presses, 2) << "outside the page nobody gets it";
}

TEST(CViewContainer, WheelGoesToTheFirstViewAddedUnderThePointer) {
  FrameRig rig(100, 60);
  auto* first = new TrackedView(CRect(0, 0, 40, 40), nullptr);
  auto* second = new TrackedView(CRect(20, 0, 60, 40), nullptr);
  rig.frame().addView(first);
  rig.frame().addView(second);
  // Both views lie under (30, 10). The wheel takes the children in the order added, the opposite
  // of a press, so the covered view gets the turn.
  EXPECT_TRUE(rig.window().wheel(CPoint(30, 10), -2.0f));
  EXPECT_EQ(first->wheels, 1);
  EXPECT_EQ(second->wheels, 0);
  EXPECT_FLOAT_EQ(first->lastDistance, -2.0f);
  EXPECT_TRUE(rig.window().wheel(CPoint(50, 10), 1.0f));
  EXPECT_EQ(second->wheels, 1);
  EXPECT_FALSE(rig.window().wheel(CPoint(80, 50), 1.0f)) << "nothing under the pointer";
}

TEST(CViewContainer, UpdateRedrawsOnlyDirtyChildrenOverWhatLiesBeneath) {
  CanvasRig canvas(60, 30, 1.0);
  auto* page = new CViewContainer(CRect(10, 0, 60, 30), nullptr);
  auto* under = new SolidView(CRect(0, 0, 20, 20), kRed);
  auto* over = new SolidView(CRect(10, 10, 30, 30), kBlue);
  auto* apart = new SolidView(CRect(35, 0, 45, 10), kRed);
  page->addView(under);
  page->addView(over);
  page->addView(apart);
  CDrawContext context(nullptr, &canvas.canvas());
  // The first full draw brings each child's count to 1 and clears the dirty state, the baseline
  // for the counts below.
  page->draw(&context);
  EXPECT_FALSE(page->isDirty());
  over->setColour(kRed);
  EXPECT_TRUE(page->isDirty());
  page->update(&context);
  EXPECT_EQ(over->draws, 2);
  // under and over share (10, 10, 20, 20) in the page, so the dirty area has to be rebuilt from
  // the bottom; apart starts at x = 35 and is not touched.
  EXPECT_EQ(under->draws, 2) << "it lies beneath the dirty view";
  EXPECT_EQ(apart->draws, 1);
  EXPECT_EQ(canvas.pixel(25, 15), argb(kRed));
  EXPECT_FALSE(page->isDirty());
  page->forget();
}

TEST(CViewContainer, MouseAreaFollowsTheViewUnlessSetApart) {
  auto* view = new SolidView(CRect(0, 0, 10, 10), kRed);
  view->setViewSize(CRect(5, 5, 15, 15));
  EXPECT_EQ(view->getMouseableArea(), CRect(5, 5, 15, 15));
  view->setMouseableArea(CRect(5, 5, 8, 8));
  // Once the mouse area has been set by hand, resizing the view no longer moves it.
  view->setViewSize(CRect(0, 0, 10, 10));
  EXPECT_EQ(view->getMouseableArea(), CRect(5, 5, 8, 8));
  view->forget();
}

TEST(CViewContainer, FrameRectAndFrameToParentGoThroughEveryParent) {
  FrameRig rig(200, 100);
  auto* outer = new CViewContainer(CRect(10, 20, 190, 90), &rig.frame());
  auto* inner = new CViewContainer(CRect(5, 5, 100, 60), &rig.frame());
  auto* view = new SolidView(CRect(3, 4, 13, 14), kRed);
  inner->addView(view);
  outer->addView(inner);
  rig.frame().addView(outer);
  // The origins add up: 10 + 5 + 3 = 18 across and 20 + 5 + 4 = 29 down, with the 10 × 10 size
  // kept.
  EXPECT_EQ(view->frameRect(), CRect(18, 29, 28, 39));
  // The result is in the inner container's coordinates: only the origins of the parents, 15 and 25
  // in sum, are taken off, not the view's own.
  EXPECT_EQ(view->frameToParent(CPoint(18, 29)), CPoint(3, 4));
  EXPECT_EQ(view->getFrame(), &rig.frame());
}

}  // namespace
