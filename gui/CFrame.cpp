/*
 * Runs the window of a view tree: dirty views become invalidated areas, the flushed window calls
 * back into paint, and window events are passed to the views or the editor. A press may run a
 * nested loop inside a view's mouse call, during which further presses and hover changes are held
 * off. A null window_ means the frame is not open, and the window operations then do nothing.
 */
#include "gui/CFrame.h"

#include <algorithm>
#include <cmath>

#include "gui/AEffGUIEditor.h"
#include "gui/Canvas.h"
#include "gui/MouseButtons.h"
#include "gui/PlatformWindow.h"
#include "gui/WindowSystem.h"
#include "vst/AudioEffectX.h"

namespace {

constexpr double kSmallestZoom = 0.25;
constexpr double kLargestZoom = 4.0;

bool isUsableZoom(double zoom) {
  // NaN and infinity fail here as well; the constructor then falls back to 1.0, while setZoom
  // refuses and keeps the old zoom.
  return std::isfinite(zoom) && zoom >= kSmallestZoom && zoom <= kLargestZoom;
}

// Views that were dirty but lie outside every painted area (empty, or off the frame) are clean
// too once their rectangles have been handed to the window; otherwise they would ask again at
// every idle.
void markClean(CViewContainer& container) {
  for (int32_t i = 0; i < container.getNbViews(); ++i) {
    CView* child = container.getView(i);
    if (auto* inner = dynamic_cast<CViewContainer*>(child)) {
      inner->setDirty(false);
      markClean(*inner);
    } else if (child->isDirty()) {
      child->setDirty(false);
    }
  }
}

// Child rectangles are relative to their container's corner, so the point is shifted at each
// level: in a container at (10, 20), the point (15, 50) becomes (5, 30). The search runs from the
// last child to the first, so the later one wins where two overlap. A nested container with
// nothing under the point is itself the answer, but the outermost one yields null.
CView* innermostAt(const CViewContainer& container, const CPoint& where) {
  CPoint local = where;
  local.offset(-container.getViewSize().left, -container.getViewSize().top);
  for (int32_t i = container.getNbViews() - 1; i >= 0; --i) {
    CView* child = container.getView(i);
    if (!child->getMouseEnabled() || !child->getMouseableArea().pointInside(local)) continue;
    if (auto* inner = dynamic_cast<CViewContainer*>(child)) {
      CView* found = innermostAt(*inner, local);
      return found ? found : child;
    }
    return child;
  }
  return nullptr;
}

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor, double zoom)
    : CViewContainer(CRect(0, 0, size.width(), size.height()), this),
      editor_(editor),
      zoom_(isUsableZoom(zoom) ? zoom : 1.0) {
  window_ = WindowSystem::current().createWindow(*this, parentWindow, size_.width(), size_.height(),
                                                 zoom_);
  // An invalid window is dropped at once, so a null test is enough everywhere else.
  if (window_ && !window_->isValid()) window_.reset();
}

CFrame::~CFrame() {
  // The children leave while the window still exists, telling no one; then the window goes.
  hoverListener_ = nullptr;
  removeAll(true);
  window_.reset();
}

bool CFrame::isOpen() const {
  return window_ != nullptr;
}

uintptr_t CFrame::getSystemWindow() const {
  return window_ ? window_->systemWindow() : 0;
}

bool CFrame::setSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  size_ = CRect(0, 0, width, height);
  mouseArea_ = size_;
  resizeWindow();
  return true;
}

bool CFrame::setZoom(double zoom) {
  if (!isUsableZoom(zoom)) return false;
  zoom_ = zoom;
  resizeWindow();
  return true;
}

void CFrame::resizeWindow() {
  // The window gets layout size and zoom apart, the host gets the rounded product: 301 layout
  // pixels at zoom 1.5 are 451.5, which is asked for as 452.
  if (window_) window_->setSize(size_.width(), size_.height(), zoom_);
  // The host's window holds ours, in device pixels.
  if (editor_ && editor_->getEffectX())
    editor_->getEffectX()->sizeWindow(static_cast<VstInt32>(std::lround(size_.width() * zoom_)),
                                      static_cast<VstInt32>(std::lround(size_.height() * zoom_)));
  setDirty(true);
}

void CFrame::setDirty(bool state) {
  // Clearing affects only the frame's own flag; redrawDirtyViews cleans the children separately.
  dirty_ = state;
  if (state) invalidate(size_);
}

void CFrame::invalidate(const CRect& frameArea) {
  if (!window_) return;
  const CRect area = frameArea.intersection(size_);
  if (!area.isEmpty()) window_->invalidate(area);
}

// The editor's idle and a mouse loop's idle do the same; the window itself keeps presses from
// being dispatched while a loop runs.
void CFrame::idle() {
  doIdleStuff();
}

void CFrame::doIdleStuff() {
  if (!window_) return;
  // Events come first, so that what they change is redrawn in the same pass.
  window_->processEvents();
  redrawDirtyViews();
}

void CFrame::redrawDirtyViews() {
  // The window may have gone while its events were handled.
  if (!window_) return;
  // A dirty frame covers all its views, so their separate areas need not be collected.
  if (dirty_) {
    invalidate(size_);
  } else {
    dirtyScratch_.clear();
    collectDirty(dirtyScratch_);
    for (const CRect& area : dirtyScratch_) invalidate(area);
  }
  // Flags are cleared before the flush, so a view marked dirty as a result of painting is not
  // wiped here and waits for the next pass.
  dirty_ = false;
  markClean(*this);
  window_->flush();
}

void CFrame::getCurrentMouseLocation(CPoint& where) {
  where = window_ ? window_->mousePosition() : CPoint();
}

int32_t CFrame::getMouseButtons() {
  return window_ ? window_->mouseButtons() : 0;
}

void CFrame::wait(uint32_t milliseconds) {
  if (window_) window_->waitMilliseconds(milliseconds);
}

int32_t CFrame::showPopup(const PopupMenuRequest& request) {
  if (!window_ || request.items.empty()) return -1;
  const int32_t choice = window_->showPopup(request);
  // Anything but an index into the request becomes -1: with three items, 0 to 2 pass and 3 does
  // not.
  return choice >= 0 && choice < static_cast<int32_t>(request.items.size()) ? choice : -1;
}

uint32_t CFrame::doubleClickMilliseconds() const {
  const uint32_t system = window_ ? window_->doubleClickMilliseconds() : 0;
  return std::max(system, kMinimumDoubleClickMilliseconds);
}

bool CFrame::holdsView(const CView* view) const {
  for (const CView* v = view; v; v = v->getParentView())
    if (v == this) return true;
  return false;
}

void CFrame::viewRemoved(CView* view) {
  // Walks up from the hovered view, so removing a container also ends the hover of a view deep
  // inside it. The parent links must still be intact when this is called.
  for (const CView* v = hovered_; v; v = v->getParentView()) {
    if (v == view) {
      setHovered(nullptr);
      return;
    }
  }
}

CView* CFrame::viewAt(const CPoint& where) const {
  return innermostAt(*this, where);
}

void CFrame::setHovered(CView* view) {
  if (view == hovered_) return;
  // Stored before the listener is told, so a nested call with the same view returns early.
  hovered_ = view;
  if (hoverListener_) hoverListener_->hoverChanged(view);
}

void CFrame::paint(Canvas& canvas, const CRect& area) {
  const CRect visible = area.intersection(size_);
  if (visible.isEmpty()) return;
  ++paintCount_;
  CDrawContext context(this, &canvas);
  // Without a background picture the frame is black beneath its views.
  if (!background_) canvas.fillRect(visible, kBlackCColor);
  drawRect(&context, visible);
}

void CFrame::onMouseDown(const CPoint& where, int32_t buttons) {
  if (!window_ || inMouseLoop()) return;
  // The pressed view becomes the hovered one before its loop starts, because moves are ignored
  // until the loop ends.
  if (CView* target = viewAt(where)) setHovered(target);
  // The depth stays raised for the whole mouse call. Events read by doIdleStuff inside it then
  // find inMouseLoop true and cannot start a second press.
  ++mouseLoopDepth_;
  CDrawContext context(this, nullptr);
  CPoint point = where;
  mouse(&context, point, buttons);
  --mouseLoopDepth_;
  // The pointer may have travelled during the loop without any hover update, so its present
  // position is looked up again. The window is tested again because it may have gone meanwhile.
  if (window_) setHovered(viewAt(window_->mousePosition()));
}

bool CFrame::onWheel(const CPoint& where, float distance) {
  if (!window_ || !std::isfinite(distance)) return false;
  CDrawContext context(this, nullptr);
  // The window's form has no context of its own; a canvas-less one is made for the views.
  return CViewContainer::onWheel(&context, where, distance);
}

bool CFrame::forwardKey(VstKeyCode& key, bool down) {
  // An editor that hands the key back to its frame gets no second call.
  if (!editor_ || forwardingKey_) return false;
  forwardingKey_ = true;
  const bool used = down ? editor_->onKeyDown(key) : editor_->onKeyUp(key);
  forwardingKey_ = false;
  return used;
}

bool CFrame::onKeyDown(VstKeyCode& key) {
  return forwardKey(key, true);
}

bool CFrame::onKeyUp(VstKeyCode& key) {
  return forwardKey(key, false);
}

void CFrame::onMouseMoved(const CPoint& where) {
  // A drag keeps the pressed view hovered even when the pointer leaves it.
  if (inMouseLoop()) return;
  setHovered(viewAt(where));
}

void CFrame::onMouseExited() {
  if (inMouseLoop()) return;
  setHovered(nullptr);
}
