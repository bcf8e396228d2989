#pragma once
// The window without a screen: the frame paints into an image surface, and tests (and
// orbex-render --snapshot) drive it with synthetic mouse, wheel and key input. Waits advance a
// virtual clock instead of sleeping, so a held button that steps every 200 ms costs no time.
//
// Input is queued and then run: a press dispatches into the frame, whose view may loop reading
// the buttons and calling doIdleStuff; each of those reads takes the next queued move or
// release (a `hold` keeps the buttons down until the virtual clock has advanced by its time).
// When the queue runs dry inside a loop the buttons read as released, so a loop always ends.
// The first read after a press takes the press itself (the buttons as pressed, the pointer at
// the press), so a drag's start point is where it was pressed. A loop that never waits cannot
// hang on a hold either: after many reads without the clock moving the hold ends.
//
// User-interface thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/PlatformWindow.h"
#include "gui/WindowSystem.h"
#include "vst/AEffectX.h"

class CFrame;
class ImageSurface;
class OffscreenWindowSystem;

class OffscreenWindow : public PlatformWindow {
 public:
  OffscreenWindow(CFrame& frame, int32_t width, int32_t height, double scale);
  ~OffscreenWindow() override;

  // ---- PlatformWindow ----
  bool isValid() const override { return true; }
  uintptr_t systemWindow() const override { return 0; }
  void setSize(int32_t width, int32_t height, double scale) override;
  void invalidate(const CRect& area) override;
  void flush() override;
  void processEvents() override;
  int32_t mouseButtons() override;
  CPoint mousePosition() override { return position_; }
  void waitMilliseconds(uint32_t milliseconds) override { clockMilliseconds_ += milliseconds; }
  int32_t showPopup(const PopupMenuRequest& request) override;

  // ---- Synthetic input (layout coordinates; buttons and modifiers as MouseButtons.h) ----
  void press(const CPoint& where, int32_t buttons = 1);
  void moveTo(const CPoint& where);
  void hold(uint32_t milliseconds);
  void release();
  // Runs the queued input now: presses dispatch into the frame, then the window flushes.
  void run();
  // Shorthands that queue and run.
  void click(const CPoint& where, int32_t buttons = 1);
  void drag(const CPoint& from, const CPoint& to, int32_t buttons = 1, int32_t steps = 8);
  bool wheel(const CPoint& where, float distance);
  // The pointer moves there with no button held (hover), and leaves the window.
  void hover(const CPoint& where);
  void leave();
  bool key(VstKeyCode key);

  // The answer of the next pop-up list: an item index, or -1 for Escape. Without one the list
  // closes as by Escape.
  void answerNextPopup(int32_t item) { popupAnswers_.push_back(item); }
  const std::vector<PopupMenuRequest>& popups() const { return popups_; }

  // ---- The picture ----
  int32_t pixelWidth() const;  // device pixels
  int32_t pixelHeight() const;
  // ARGB32 words, premultiplied (cairo's layout), pixelWidth() per row.
  uint32_t pixel(int32_t x, int32_t y) const;
  const uint8_t* data() const;
  int32_t stride() const;
  bool writePng(const std::string& path) const;
  uint32_t clockMilliseconds() const { return clockMilliseconds_; }
  // Device-pixel area painted by the last flush that painted (its bounding rectangle).
  const CRect& lastPaintedArea() const { return lastPainted_; }

 private:
  struct Input {
    enum class Kind { Press, Move, Hold, Release } kind;
    CPoint where;
    int32_t buttons = 0;
    uint32_t milliseconds = 0;
  };
  friend class OffscreenWindowSystem;

  // Inside a loop: takes the next queued move, hold or release (a press or nothing left ends
  // the loop's buttons).
  void applyNext();
  void dispatch(const Input& input);
  void redraw();

  CFrame& frame_;
  OffscreenWindowSystem* system_ = nullptr;
  int32_t width_ = 0;  // layout pixels
  int32_t height_ = 0;
  double scale_ = 1.0;
  std::unique_ptr<ImageSurface> surface_;
  std::deque<Input> input_;
  std::vector<int32_t> popupAnswers_;
  std::vector<PopupMenuRequest> popups_;
  std::vector<CRect> invalid_;
  CRect lastPainted_;
  CPoint position_;
  int32_t buttons_ = 0;
  uint32_t clockMilliseconds_ = 0;
  uint32_t holdUntil_ = 0;
  bool holding_ = false;
  bool pressFresh_ = false;  // no read has taken the last press yet
  uint32_t clockAtLastRead_ = 0;
  int32_t readsWithoutTime_ = 0;  // reads during a hold while the clock stood still
};

// Makes offscreen windows; the last one made is kept for the test to drive.
class OffscreenWindowSystem : public WindowSystem {
 public:
  OffscreenWindowSystem() = default;
  ~OffscreenWindowSystem() override;
  OffscreenWindowSystem(const OffscreenWindowSystem&) = delete;
  OffscreenWindowSystem& operator=(const OffscreenWindowSystem&) = delete;

  std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                               int32_t height, double scale) override;
  // Null once that window is gone.
  OffscreenWindow* lastWindow() const { return last_; }

 private:
  friend class OffscreenWindow;
  void windowDestroyed(OffscreenWindow* window);

  OffscreenWindow* last_ = nullptr;
  std::vector<OffscreenWindow*> windows_;  // alive, made here
};
