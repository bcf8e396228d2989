/*
 * Feeds queued input to the frame and paints the frame into memory. Outside a mouse loop,
 * processEvents empties the queue through dispatch. While a press keeps the frame in a loop,
 * mouseButtons consumes the same queue through applyNext as the view reads the buttons. Both paths
 * share the button state, the pointer position and the virtual clock. Invalid areas gather until
 * flush paints them in one pass.
 */
#include "gui/OffscreenWindow.h"

#include <algorithm>
#include <cmath>

#include "gui/CFrame.h"
#include "gui/Canvas.h"
#include "gui/ImageSurface.h"

namespace {

// A hold ends after this many button reads with the virtual clock standing still.
constexpr int32_t kReadsWithoutTimeBeforeRelease = 10000;

// Rounds to the nearest pixel, halves upwards: 101 at scale 1.5 gives 152. Never below 1, the
// smallest size a surface accepts.
int32_t devicePixels(int32_t layout, double scale) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(layout * scale)));
}

}  // namespace

OffscreenWindow::OffscreenWindow(CFrame& frame, int32_t width, int32_t height, double scale)
    : frame_(frame) {
  setSize(width, height, scale);
}

OffscreenWindow::~OffscreenWindow() {
  if (system_) system_->windowDestroyed(this);
}

void OffscreenWindow::setSize(int32_t width, int32_t height, double scale) {
  width_ = std::max<int32_t>(1, width);
  height_ = std::max<int32_t>(1, height);
  // A zero, negative, infinite or NaN scale falls back to 1.
  scale_ = scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
  surface_ = ImageSurface::create(devicePixels(width_, scale_), devicePixels(height_, scale_));
  // The old areas belong to the old size, and the new surface starts empty, so everything is
  // painted again.
  invalid_.clear();
  invalidate(CRect(0, 0, width_, height_));
}

void OffscreenWindow::invalidate(const CRect& area) {
  const CRect inside = area.intersection(CRect(0, 0, width_, height_));
  if (!inside.isEmpty()) invalid_.push_back(inside);
}

void OffscreenWindow::flush() {
  if (invalid_.empty()) return;
  // Taken out before painting, so an area invalidated during the paint waits for the next flush.
  const std::vector<CRect> areas = std::move(invalid_);
  invalid_.clear();
  // The canvas is clipped to the separate areas, while the frame is given their bounding
  // rectangle: (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60, 60).
  CRect bounds;
  for (const CRect& area : areas) bounds = bounds.united(area);

  surface_->paint(scale_, areas, [this, &bounds](Canvas& canvas) { frame_.paint(canvas, bounds); });
  auto device = [this](int32_t layout) {
    return static_cast<int32_t>(std::lround(layout * scale_));
  };
  lastPainted_ =
      CRect(device(bounds.left), device(bounds.top), device(bounds.right), device(bounds.bottom));
}

void OffscreenWindow::processEvents() {
  // Inside a loop the view's reads take the input (mouseButtons).
  if (frame_.inMouseLoop()) return;
  while (!input_.empty()) {
    // Copied and removed before dispatch, because a press may start a loop that takes further
    // entries from the same queue.
    const Input input = input_.front();
    input_.pop_front();
    dispatch(input);
  }
}

void OffscreenWindow::dispatch(const Input& input) {
  switch (input.kind) {
    case Input::Kind::Press:
      position_ = input.where;
      buttons_ = input.buttons;
      // Set before the call, so the loop's first read sees the press; cleared afterwards in case
      // nothing read it.
      pressFresh_ = true;
      holding_ = false;
      frame_.onMouseDown(input.where, input.buttons);
      pressFresh_ = false;
      break;
    case Input::Kind::Move:
      position_ = input.where;
      if (buttons_ == 0) frame_.onMouseMoved(input.where);
      break;
    case Input::Kind::Hold:
      // No loop watches the buttons: the time just passes.
      clockMilliseconds_ += input.milliseconds;
      break;
    case Input::Kind::Release:
      buttons_ = 0;
      break;
  }
}

int32_t OffscreenWindow::mouseButtons() {
  if (!frame_.inMouseLoop()) return buttons_;
  if (pressFresh_) {
    pressFresh_ = false;
    return buttons_;
  }
  if (holding_) {
    if (clockMilliseconds_ != clockAtLastRead_) {
      clockAtLastRead_ = clockMilliseconds_;
      readsWithoutTime_ = 0;
    }
    // A hold of 500 begun at clock 1000 lasts until 1500. With waits of 200, the reads at 1200 and
    // 1400 still see the buttons down; the one at 1600 ends the hold and goes on to the next
    // entry.
    if (clockMilliseconds_ < holdUntil_ && ++readsWithoutTime_ < kReadsWithoutTimeBeforeRelease)
      return buttons_;
    holding_ = false;
  }
  applyNext();
  return buttons_;
}

void OffscreenWindow::applyNext() {
  // A new press belongs after this loop: the buttons went up before it.
  if (input_.empty() || input_.front().kind == Input::Kind::Press) {
    // A waiting press stays in the queue for processEvents to dispatch once this loop has ended.
    buttons_ = 0;
    return;
  }
  const Input input = input_.front();
  input_.pop_front();
  switch (input.kind) {
    case Input::Kind::Move:
      position_ = input.where;
      break;
    case Input::Kind::Hold:
      holding_ = true;
      holdUntil_ = clockMilliseconds_ + input.milliseconds;
      clockAtLastRead_ = clockMilliseconds_;
      readsWithoutTime_ = 0;
      break;
    case Input::Kind::Release:
    case Input::Kind::Press:
      buttons_ = 0;
      break;
  }
}

int32_t OffscreenWindow::showPopup(const PopupMenuRequest& request) {
  // Recorded even when no answer is waiting.
  popups_.push_back(request);
  if (popupAnswers_.empty()) return -1;
  const int32_t answer = popupAnswers_.front();
  popupAnswers_.erase(popupAnswers_.begin());
  return answer;
}

void OffscreenWindow::press(const CPoint& where, int32_t buttons) {
  input_.push_back(Input{Input::Kind::Press, where, buttons, 0});
}

void OffscreenWindow::moveTo(const CPoint& where) {
  input_.push_back(Input{Input::Kind::Move, where, 0, 0});
}

void OffscreenWindow::hold(uint32_t milliseconds) {
  input_.push_back(Input{Input::Kind::Hold, CPoint(), 0, milliseconds});
}

void OffscreenWindow::release() {
  input_.push_back(Input{Input::Kind::Release, CPoint(), 0, 0});
}

void OffscreenWindow::redraw() {
  frame_.redrawDirtyViews();
}

void OffscreenWindow::run() {
  processEvents();
  redraw();
}

void OffscreenWindow::click(const CPoint& where, int32_t buttons) {
  press(where, buttons);
  release();
  run();
}

void OffscreenWindow::drag(const CPoint& from, const CPoint& to, int32_t buttons, int32_t steps) {
  steps = std::max<int32_t>(1, steps);
  press(from, buttons);
  // Multiplying before dividing makes the last step land exactly on the end point: 0 to 10 in 4
  // steps gives 2, 5, 7, 10.
  for (int32_t step = 1; step <= steps; ++step)
    moveTo(
        CPoint(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps));
  release();
  run();
}

bool OffscreenWindow::wheel(const CPoint& where, float distance) {
  position_ = where;
  // Goes straight to the frame, past any queued input.
  const bool used = frame_.onWheel(where, distance);
  redraw();
  return used;
}

void OffscreenWindow::hover(const CPoint& where) {
  position_ = where;
  buttons_ = 0;
  frame_.onMouseMoved(where);
  redraw();
}

void OffscreenWindow::leave() {
  frame_.onMouseExited();
  redraw();
}

bool OffscreenWindow::key(VstKeyCode key) {
  // The result tells only whether the key going down was used.
  const bool used = frame_.onKeyDown(key);
  frame_.onKeyUp(key);
  redraw();
  return used;
}

int32_t OffscreenWindow::pixelWidth() const {
  return surface_->width();
}

int32_t OffscreenWindow::pixelHeight() const {
  return surface_->height();
}

uint32_t OffscreenWindow::pixel(int32_t x, int32_t y) const {
  // Outside the picture the answer is 0, the same as a transparent pixel.
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
  // The stride counts bytes, so the row is found before the data is read as words.
  const uint8_t* row = data() + static_cast<size_t>(y) * stride();
  return reinterpret_cast<const uint32_t*>(row)[x];
}

const uint8_t* OffscreenWindow::data() const {
  return surface_->data();
}

int32_t OffscreenWindow::stride() const {
  return surface_->stride();
}

bool OffscreenWindow::writePng(const std::string& path) const {
  return surface_->writePng(path);
}
