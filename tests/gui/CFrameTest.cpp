// The frame: painting only what changed, zoom, resizing, hover, and a frame without a window.
#include "GuiRig.h"
#include "gui/PlatformWindow.h"

using namespace gui_test;

namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};
constexpr CColor kGreen{0, 255, 0, 255};

// Changes colour without asking to be drawn: what it shows tells whether it was painted.
class SilentView : public SolidView {
 public:
  using SolidView::SolidView;
  void changeQuietly(CColor colour) { colour_ = colour; }
};

class FrameZoom : public ::testing::TestWithParam<double> {};

// The first idle paints the view just added. After that the count must stand still at each zoom,
// or an idle editor would keep redrawing.
TEST_P(FrameZoom, IdleWithNothingChangedPaintsNothing) {
  FrameRig rig(120, 60, GetParam());
  rig.frame().addView(new SolidView(CRect(10, 10, 30, 30), kRed));
  rig.frame().idle();
  const int32_t painted = rig.frame().paintCount();
  EXPECT_GE(painted, 1);
  rig.frame().idle();
  rig.frame().idle();
  EXPECT_EQ(rig.frame().paintCount(), painted);
}

TEST_P(FrameZoom, DirtyViewRepaintsOnlyItsRectangle) {
  const double zoom = GetParam();
  FrameRig rig(120, 60, zoom);
  auto* changing = new SolidView(CRect(20, 10, 30, 20), kRed);
  auto* neighbour = new SilentView(CRect(40, 10, 50, 20), kRed);
  rig.frame().addView(changing);
  rig.frame().addView(neighbour);
  rig.frame().idle();
  const int32_t painted = rig.frame().paintCount();

  // The neighbour now holds green but has not asked for a repaint. If the frame painted more than
  // the dirty rectangle, green would show up in the picture.
  neighbour->changeQuietly(kGreen);
  changing->setColour(kBlue);
  rig.frame().idle();
  EXPECT_EQ(rig.frame().paintCount(), painted + 1);
  // The painted area is reported in device pixels: at zoom 1.5 the view (20, 10, 30, 20) becomes
  // (30, 15, 45, 30).
  const CRect expected(
      static_cast<int32_t>(std::lround(20 * zoom)), static_cast<int32_t>(std::lround(10 * zoom)),
      static_cast<int32_t>(std::lround(30 * zoom)), static_cast<int32_t>(std::lround(20 * zoom)));
  EXPECT_EQ(rig.window().lastPaintedArea(), expected);
  EXPECT_EQ(rig.pixelAt(25, 15), argb(kBlue));
  EXPECT_EQ(rig.pixelAt(45, 15), argb(kRed)) << "the neighbour was not painted";
}

TEST_P(FrameZoom, WindowIsZoomTimesLargerAndPressesArriveInLayoutPixels) {
  const double zoom = GetParam();
  FrameRig rig(120, 60, zoom);
  EXPECT_EQ(rig.window().pixelWidth(), std::lround(120 * zoom));
  EXPECT_EQ(rig.window().pixelHeight(), std::lround(60 * zoom));
  // Keeps the point passed to the view and the one the drawing context reports. Both must be (70,
  // 40) at each zoom, so a view never has to know the zoom.
  struct Probe : SolidView {
    using SolidView::SolidView;
    void mouse(CDrawContext* context, CPoint& where, int32_t) override {
      pressed = where;
      context->getMouseLocation(pointer);
    }
    CPoint pressed, pointer;
  };
  auto* probe = new Probe(CRect(60, 30, 80, 50), kRed);
  rig.frame().addView(probe);
  rig.window().click(CPoint(70, 40));
  EXPECT_EQ(probe->pressed, CPoint(70, 40));
  EXPECT_EQ(probe->pointer, CPoint(70, 40));
  // The last layout pixel inside the view, as its right and bottom edges, 80 and 50, are
  // exclusive.
  EXPECT_EQ(rig.pixelAt(79, 49), argb(kRed));
}

INSTANTIATE_TEST_SUITE_P(Zooms, FrameZoom, ::testing::Values(1.0, 1.5, 2.0));

TEST(CFrame, SeparateDirtyViewsPaintOnlyTheirOwnRectangles) {
  FrameRig rig(120, 40);
  auto* left = new SolidView(CRect(0, 0, 10, 10), kRed);
  auto* middle = new SilentView(CRect(50, 0, 60, 10), kRed);
  auto* right = new SolidView(CRect(100, 0, 110, 10), kRed);
  // The casts give the list one element type; it could not be deduced from pointers to two
  // different classes.
  for (CView* view :
       {static_cast<CView*>(left), static_cast<CView*>(middle), static_cast<CView*>(right)})
    rig.frame().addView(view);
  rig.frame().idle();
  middle->changeQuietly(kGreen);
  left->setColour(kBlue);
  right->setColour(kBlue);
  rig.frame().idle();
  // The reported area spans both views, and so covers the middle one as well. Only the middle
  // view's old red shows that the gap itself was left alone.
  EXPECT_EQ(rig.window().lastPaintedArea(), CRect(0, 0, 110, 10)) << "their bounding area";
  EXPECT_EQ(rig.pixelAt(5, 5), argb(kBlue));
  EXPECT_EQ(rig.pixelAt(105, 5), argb(kBlue));
  EXPECT_EQ(rig.pixelAt(55, 5), argb(kRed)) << "between them nothing was painted";
}

TEST(CFrame, SetZoomAndSetSizeResizeTheWindowAndRepaintEverything) {
  FrameRig rig(100, 50);
  rig.frame().idle();
  EXPECT_TRUE(rig.frame().setZoom(2.0));
  EXPECT_EQ(rig.window().pixelWidth(), 200);
  rig.frame().idle();
  EXPECT_EQ(rig.window().lastPaintedArea(), CRect(0, 0, 200, 100));
  // The size is in layout pixels and the zoom of 2 stays in force, so 60 x 40 makes a window of
  // 120 x 80.
  EXPECT_TRUE(rig.frame().setSize(60, 40));
  EXPECT_EQ(rig.window().pixelWidth(), 120);
  EXPECT_EQ(rig.window().pixelHeight(), 80);
  EXPECT_EQ(rig.frame().getViewSize(), CRect(0, 0, 60, 40));
  // Refused values must leave the frame as it was, which the zoom of 2.0 at the end confirms.
  for (double bad : {0.0, -1.0, 100.0}) EXPECT_FALSE(rig.frame().setZoom(bad)) << bad;
  EXPECT_FALSE(rig.frame().setSize(0, 10));
  EXPECT_DOUBLE_EQ(rig.frame().getZoom(), 2.0);
}

// Keeps each report in order, with nullptr standing for no view under the pointer.
class RecordingHover : public CFrame::HoverListener {
 public:
  void hoverChanged(CView* view) override { seen.push_back(view); }
  std::vector<CView*> seen;
};

TEST(CFrame, HoverListenerHearsEveryChangeOfTheViewUnderThePointer) {
  FrameRig rig(100, 50);
  auto* a = new SolidView(CRect(0, 0, 20, 20), kRed);
  auto* b = new SolidView(CRect(50, 0, 70, 20), kRed);
  rig.frame().addView(a);
  rig.frame().addView(b);
  RecordingHover hover;
  rig.frame().setHoverListener(&hover);
  rig.window().hover(CPoint(5, 5));
  rig.window().hover(CPoint(6, 6));  // same view: no news
  rig.window().hover(CPoint(60, 5));
  rig.window().hover(CPoint(40, 40));
  rig.window().hover(CPoint(10, 10));
  rig.window().leave();
  // Five reports from six moves: entering a, b after it, nothing at (40, 40), a again, and nothing
  // once the pointer leaves. The step from (5, 5) to (6, 6) stays within a and adds none.
  EXPECT_EQ(hover.seen, (std::vector<CView*>{a, b, nullptr, a, nullptr}));

  rig.window().hover(CPoint(60, 5));
  // The pointer has not moved, so the report must come from the removal itself; otherwise a
  // listener would go on holding a view that is no longer in the frame.
  rig.frame().removeView(b, true);
  EXPECT_EQ(hover.seen.back(), nullptr) << "a removed view is no longer hovered";
  // The listener is declared after the rig and destroyed before it, so it is detached while it
  // still exists.
  rig.frame().setHoverListener(nullptr);
}

TEST(CFrame, DoubleClickTimeIsNeverShorterThanTheMinimum) {
  FrameRig rig(10, 10);
  EXPECT_GE(rig.frame().doubleClickMilliseconds(), kMinimumDoubleClickMilliseconds);
}

// A window that says it is not valid and answers each query with a neutral value. Its showPopup
// returns 0, so the -1 expected below has to come from the frame.
class NoWindow : public PlatformWindow {
 public:
  bool isValid() const override { return false; }
  uintptr_t systemWindow() const override { return 0; }
  void setSize(int32_t, int32_t, double) override {}
  void invalidate(const CRect&) override {}
  void flush() override {}
  void processEvents() override {}
  int32_t mouseButtons() override { return 0; }
  CPoint mousePosition() override { return CPoint(); }
  void waitMilliseconds(uint32_t) override {}
  int32_t showPopup(const PopupMenuRequest&) override { return 0; }
};

class NoWindowSystem : public WindowSystem {
 public:
  // Hands back an object rather than a null pointer, so the frame has to ask isValid() to learn
  // that there is no window.
  std::unique_ptr<PlatformWindow> createWindow(CFrame&, void*, int32_t, int32_t, double) override {
    return std::make_unique<NoWindow>();
  }
};

TEST(CFrame, WithoutAWindowItDrawsAndReceivesNothing) {
  NoWindowSystem none;
  WindowSystem::ScopedOverride use(none);
  // Made directly rather than through a FrameRig, so the test itself has to release it with
  // forget().
  auto* frame = new CFrame(CRect(0, 0, 50, 50), nullptr, nullptr);
  auto* view = new SolidView(CRect(0, 0, 10, 10), kRed);
  frame->addView(view);
  EXPECT_FALSE(frame->isOpen());
  EXPECT_EQ(frame->window(), nullptr);
  frame->idle();
  // The press falls inside the view; the checks below make sure that neither it nor idle led to
  // any drawing.
  frame->onMouseDown(CPoint(5, 5), kLButton);
  EXPECT_FALSE(frame->onWheel(CPoint(5, 5), 1.0f));
  PopupMenuRequest request;
  request.items = {"a"};
  request.checked = {false};
  EXPECT_EQ(frame->showPopup(request), -1);
  EXPECT_EQ(frame->paintCount(), 0);
  EXPECT_EQ(view->draws, 0);
  frame->forget();
}

TEST(WindowSystem, ScopedOverrideRestoresThePreviousSystem) {
  WindowSystem* before = &WindowSystem::current();
  {
    OffscreenWindowSystem offscreen;
    WindowSystem::ScopedOverride use(offscreen);
    EXPECT_EQ(&WindowSystem::current(), &offscreen);
    {
      // Overrides nest like a stack: the end of the inner one brings back the offscreen system,
      // not the native one, and the end of the outer one brings back what was there at the start.
      NoWindowSystem none;
      WindowSystem::ScopedOverride nested(none);
      EXPECT_EQ(&WindowSystem::current(), &none);
    }
    EXPECT_EQ(&WindowSystem::current(), &offscreen);
  }
  EXPECT_EQ(&WindowSystem::current(), before);
  EXPECT_EQ(&WindowSystem::native(), before);
}

TEST(OffscreenWindowSystem, ForgetsItsLastWindowWhenThatWindowGoes) {
  FrameRig rig(10, 10);
  EXPECT_NE(rig.system().lastWindow(), nullptr);
  // Tests reach the window through this pointer, so after closing it must be null rather than
  // point to a destroyed window.
  rig.close();
  EXPECT_EQ(rig.system().lastWindow(), nullptr);
}

TEST(OffscreenWindow, WritesItsPictureAsPng) {
  FrameRig rig(30, 20, 2.0);
  rig.frame().addView(new SolidView(CRect(0, 0, 10, 10), kRed));
  rig.frame().idle();
  const std::string path = ::testing::TempDir() + "offscreen-window.png";
  ASSERT_TRUE(rig.window().writePng(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(file);
  // Just enough of a PNG to hold its size: 8 bytes of signature, 8 of chunk length and type, then
  // 4 each for width and height.
  uint8_t header[24];
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  // Removed before the size is checked, so a wrong size leaves no file behind.
  std::remove(path.c_str());
  int32_t width = 0, height = 0;
  ASSERT_TRUE(readPngSize(header, sizeof header, width, height));
  // The picture is in device pixels: 30 x 20 at zoom 2 is 60 x 40.
  EXPECT_EQ(width, 60);
  EXPECT_EQ(height, 40);
}

}  // namespace
