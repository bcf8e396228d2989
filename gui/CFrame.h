#pragma once
// The editor's top view: a container that fills its window (PlatformWindow, made by the
// current WindowSystem as a child of the host's parent window). It turns dirty views into
// invalidated rectangles and paints only those through the window's back buffer, hands the
// window's events to its views, and resizes through the editor's host ("sizeWindow").
//
// Zoom: the frame's layout size stays that of the skin; the window is `zoom` times larger and
// mouse positions come back in layout pixels.
//
// User-interface thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/CViewContainer.h"
#include "gui/PopupMenuRequest.h"
#include "vst/AEffectX.h"

class AEffGUIEditor;
class Canvas;
class PlatformWindow;

class CFrame : public CViewContainer {
 public:
  // size: layout pixels from (0, 0). parent: the host's window. editor: may be null (tests).
  CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor, double zoom = 1.0);

  AEffGUIEditor* getEditor() const { return editor_; }
  PlatformWindow* window() const { return window_.get(); }
  bool isOpen() const;  // the window exists
  uintptr_t getSystemWindow() const;

  // A new layout size: the window follows and the host is asked to resize ("sizeWindow").
  bool setSize(int32_t width, int32_t height);
  bool setZoom(double zoom);
  double getZoom() const { return zoom_; }
  // The whole frame is to be drawn again.
  void setDirty(bool state = true) override;
  void invalidate(const CRect& frameArea);

  // From the editor's idle: dirty views become invalidated rectangles, which are painted.
  void idle();
  // Inside a view's mouse loop: window events are read (not dispatched as new presses) and
  // dirty views redrawn.
  void doIdleStuff();
  // Dirty views become invalidated rectangles, and the window paints them now.
  void redrawDirtyViews();
  bool inMouseLoop() const { return mouseLoopDepth_ > 0; }

  void getCurrentMouseLocation(CPoint& where);
  int32_t getMouseButtons();
  void wait(uint32_t milliseconds);
  int32_t showPopup(const PopupMenuRequest& request);
  // The system's double-click time, never below kMinimumDoubleClickMilliseconds.
  uint32_t doubleClickMilliseconds() const;

  // The view is on this frame (a descendant of it).
  bool holdsView(const CView* view) const;
  // The view (and what it holds) is leaving the frame: it is no longer the hovered one.
  void viewRemoved(CView* view);
  // The view a press at the frame position would reach (the innermost one), or null.
  CView* viewAt(const CPoint& where) const;

  // ---- From the window ----
  // area: layout pixels. A window paints each flush with one call (its canvas clipped to the
  // invalidated areas, `area` their bounding rectangle).
  void paint(Canvas& canvas, const CRect& area);
  void onMouseDown(const CPoint& where, int32_t buttons);
  bool onWheel(const CPoint& where, float distance);
  using CViewContainer::onWheel;  // the view form stays reachable beside the window's
  // Keys go to the editor (as the host's keys do); no view of the toolkit takes keys.
  bool onKeyDown(VstKeyCode& key);
  bool onKeyUp(VstKeyCode& key);
  // The pointer moved with no button held, or left the window.
  void onMouseMoved(const CPoint& where);
  void onMouseExited();

  // Told which view lies under the pointer whenever that changes (null: none), and while a
  // view's mouse loop runs, that view.
  class HoverListener {
   public:
    virtual ~HoverListener() = default;
    virtual void hoverChanged(CView* view) = 0;
  };
  void setHoverListener(HoverListener* listener) { hoverListener_ = listener; }

  // Paints drawn since the window was made (each flush that painted something counts once).
  int32_t paintCount() const { return paintCount_; }

 protected:
  ~CFrame() override;

 private:
  AEffGUIEditor* editor_;
  std::unique_ptr<PlatformWindow> window_;
  double zoom_;
  int32_t mouseLoopDepth_ = 0;
  int32_t paintCount_ = 0;
  std::vector<CRect> dirtyScratch_;
  void setHovered(CView* view);
  // The window follows the layout size and zoom, and the host is asked to resize.
  void resizeWindow();
  bool forwardKey(VstKeyCode& key, bool down);

  HoverListener* hoverListener_ = nullptr;
  CView* hovered_ = nullptr;
  bool forwardingKey_ = false;
};
