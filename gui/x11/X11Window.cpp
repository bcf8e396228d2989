/*
 * Runs a child window on its own Xlib connection, carrying the frame's picture to the server and
 * the server's input to the frame. Invalidation only collects layout rectangles; a flush has the
 * frame paint them into the back buffer and then copies the same areas to the window. Input goes
 * the other way: queued events are dispatched one by one, with device pixels turned into layout
 * points. A non-zero window_ marks a live window and guards painting, event reading and pointer
 * queries. The pop-up runs a nested event loop on the same connection, so it also passes on the
 * window's exposures and its destruction.
 */
#include "gui/x11/X11Window.h"

#include <X11/Xresource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "gui/CFrame.h"
#include "gui/MouseButtons.h"
#include "gui/WindowPixels.h"
#include "gui/cairo/CairoCanvas.h"
#include "gui/x11/X11BackBuffer.h"
#include "gui/x11/X11ErrorTrap.h"
#include "gui/x11/X11KeyMap.h"
#include "gui/x11/X11PopupList.h"

namespace {

// StructureNotifyMask is what brings DestroyNotify, by which dispatch() learns that the window is
// gone.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
constexpr uint32_t kDefaultDoubleClickMilliseconds = 400;
constexpr float kWheelStep = 1.0f;

// The X resource "multiClickTime" when the user set one; never below the toolkit's minimum.
uint32_t readDoubleClickMilliseconds(Display* display) {
  uint32_t milliseconds = kDefaultDoubleClickMilliseconds;
  // The string belongs to Xlib and is not freed here. Text that is no number makes strtol return
  // 0, so the default stays.
  if (const char* text = XGetDefault(display, "*", "multiClickTime")) {
    const long given = std::strtol(text, nullptr, 10);
    if (given > 0) milliseconds = static_cast<uint32_t>(given);
  }
  return std::max(milliseconds, kMinimumDoubleClickMilliseconds);
}

}  // namespace

// Nothing is painted during construction: the whole area is only queued, and the frame is first
// asked to paint at the next flush().
X11Window::X11Window(CFrame& frame, void* parent, int32_t width, int32_t height, double scale)
    : frame_(frame), scale_(scale), doubleClickMilliseconds_(kDefaultDoubleClickMilliseconds) {
  // The pointer carries a window id in its bits and is never dereferenced.
  const Window parentWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
  if (parentWindow == 0) return;
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  // Must come before the first request that uses the parent's id: a bad id raises an X error, and
  // Xlib's default handler ends the process.
  x11errors::watch(display_);

  // The parent's visual and depth are ours too; a window id that is not a window, or a visual
  // the back buffer cannot be put on, ends here.
  XWindowAttributes parentAttributes{};
  if (!XGetWindowAttributes(display_, parentWindow, &parentAttributes) ||
      !X11BackBuffer::suitsVisual(parentAttributes.visual, parentAttributes.depth)) {
    closeConnection();
    return;
  }
  visual_ = parentAttributes.visual;
  depth_ = parentAttributes.depth;
  doubleClickMilliseconds_ = readDoubleClickMilliseconds(display_);

  deviceWidth_ = deviceLength(width, scale_);
  deviceHeight_ = deviceLength(height, scale_);
  XSetWindowAttributes attributes{};
  attributes.event_mask = kEventMask;
  attributes.background_pixmap = None;  // the back buffer covers it: no flash of a background
  // Keeps the old pixels at the top left when the window is resized, instead of letting the server
  // discard them before the next flush().
  attributes.bit_gravity = NorthWestGravity;
  window_ = XCreateWindow(display_, parentWindow, 0, 0, static_cast<unsigned>(deviceWidth_),
                          static_cast<unsigned>(deviceHeight_), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity, &attributes);
  copyContext_ = XCreateGC(display_, window_, 0, nullptr);
  makeBackBuffer();
  XMapWindow(display_, window_);
  // Requests are buffered and their errors arrive later, so the error check below means something
  // only after this round trip.
  XSync(display_, False);
  if (x11errors::takeLastError(display_) != 0) {
    // The parent went away between the check and the creation.
    backBuffer_.reset();
    XFreeGC(display_, copyContext_);
    copyContext_ = nullptr;
    // With window_ at 0 and display_ null, later calls return early and the destructor has nothing
    // left to free.
    window_ = 0;
    closeConnection();
    return;
  }
  invalidate(CRect(0, 0, width, height));
}

X11Window::~X11Window() {
  if (!display_) return;
  // The back buffer and the graphics context belong to the connection, so they go before it is
  // closed. After a DestroyNotify window_ is already 0, yet these two still need releasing.
  backBuffer_.reset();
  if (copyContext_) XFreeGC(display_, copyContext_);
  // Fails harmlessly when the host has already destroyed its window (and so ours).
  if (window_) XDestroyWindow(display_, window_);
  closeConnection();
}

void X11Window::closeConnection() {
  x11errors::unwatch(display_);
  XCloseDisplay(display_);
  display_ = nullptr;
}

void X11Window::makeBackBuffer() {
  backBuffer_ =
      std::make_unique<X11BackBuffer>(display_, visual_, depth_, deviceWidth_, deviceHeight_);
  // A new buffer has no picture yet, so an Expose must queue painting rather than copy from it.
  painted_ = false;
}

// The new buffer starts without the old picture, so pending rectangles are dropped and the whole
// new area is queued in their place.
void X11Window::setSize(int32_t width, int32_t height, double scale) {
  if (!isValid()) return;
  scale_ = scale;
  deviceWidth_ = deviceLength(width, scale_);
  deviceHeight_ = deviceLength(height, scale_);
  XResizeWindow(display_, window_, static_cast<unsigned>(deviceWidth_),
                static_cast<unsigned>(deviceHeight_));
  makeBackBuffer();
  invalid_.clear();
  invalidate(CRect(0, 0, width, height));
}

void X11Window::invalidate(const CRect& area) {
  if (!isValid() || area.isEmpty()) return;
  addInvalidArea(invalid_, area);
}

CRect X11Window::toDevice(const CRect& area) const {
  return layoutToDevice(area, scale_, deviceWidth_, deviceHeight_);
}

CPoint X11Window::toLayout(int x, int y) const {
  return deviceToLayout(x, y, scale_);
}

void X11Window::flush() {
  if (!isValid() || invalid_.empty()) return;
  std::vector<CRect> areas;
  // Taking the list first lets the frame invalidate again while it paints: such areas wait for the
  // next flush() and do not disturb the loop below.
  areas.swap(invalid_);
  cairo_t* context = cairo_create(backBuffer_->surface());
  for (const CRect& area : areas) {
    const CRect device = toDevice(area);
    if (device.isEmpty()) continue;
    // cairo_clip can only narrow the clip, so without save and restore the second area would be
    // cut down to its overlap with the first.
    cairo_save(context);
    cairo_rectangle(context, device.left, device.top, device.width(), device.height());
    cairo_clip(context);
    {
      // The inner scope ends the canvas before cairo_restore takes back the state it drew with.
      CairoCanvas canvas(context, scale_);
      frame_.paint(canvas, area);
    }
    cairo_restore(context);
  }
  cairo_destroy(context);
  // Copying starts after all areas are painted, so the window does not show a half-finished
  // update.
  for (const CRect& area : areas) backBuffer_->put(window_, copyContext_, toDevice(area));
  // True after any flush, because the constructor and setSize() queue the whole window along with
  // each new buffer.
  painted_ = true;
  XFlush(display_);
}

void X11Window::processEvents() {
  if (!isValid()) return;
  // XPending does not block, so the call returns once the queue is empty.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.xany.window != window_) continue;
    dispatch(event);
    // The host may have destroyed its window (and ours) meanwhile.
    if (!isValid()) return;
  }
}

void X11Window::dispatch(XEvent& event) {
  switch (event.type) {
    case Expose: {
      // Once painted, the back buffer holds the whole picture: it is put again as it is.
      const XExposeEvent& exposed = event.xexpose;
      const CRect device = CRect::fromSize(exposed.x, exposed.y, exposed.width, exposed.height);
      if (painted_) {
        backBuffer_->put(window_, copyContext_, device);
        break;
      }
      invalidate(deviceToLayoutArea(device, scale_));
      break;
    }
    case ButtonPress: {
      if (frame_.inMouseLoop()) break;
      const XButtonEvent& press = event.xbutton;
      const CPoint where = toLayout(press.x, press.y);
      // The wheel arrives as presses of buttons 4 to 7; Xlib names no constant above Button5,
      // hence the sum. Button 7 gives +1 and button 6 gives -1.
      if (press.button >= Button4 && press.button <= Button4 + 3) {
        // 4 up, 5 down, 6 left, 7 right
        const bool positive = press.button == Button4 || press.button == Button4 + 3;
        frame_.onWheel(where, positive ? kWheelStep : -kWheelStep);
        break;
      }
      // The state field describes the moment before the press, so the button itself must come from
      // press.button.
      frame_.onMouseDown(where, buttonFlag(press.button) | modifierFlags(press.state));
      break;
    }
    case MotionNotify: {
      // Only the last of a run of motion events matters.
      XEvent next;
      // XPending is asked first because XPeekEvent blocks on an empty queue. The run stops at the
      // first different event, which keeps motion in order with presses: moves to 10, 11 and 12
      // become one move to 12.
      while (XPending(display_) > 0 && XPeekEvent(display_, &next) == 1 &&
             next.type == MotionNotify && next.xany.window == window_)
        XNextEvent(display_, &event);
      const XMotionEvent& motion = event.xmotion;
      constexpr unsigned kAnyButton = Button1Mask | Button2Mask | Button3Mask;
      // Only hovering is reported; motion with one of these buttons held is dropped.
      if (!frame_.inMouseLoop() && !(motion.state & kAnyButton))
        frame_.onMouseMoved(toLayout(motion.x, motion.y));
      break;
    }
    case LeaveNotify:
      if (!frame_.inMouseLoop()) frame_.onMouseExited();
      break;
    case KeyPress:
    case KeyRelease: {
      VstKeyCode key = vstKeyFromX(event.xkey);
      if (event.type == KeyPress)
        frame_.onKeyDown(key);
      else
        frame_.onKeyUp(key);
      break;
    }
    // Clearing window_ makes isValid() false, which ends the loops in processEvents() and
    // showPopup().
    case DestroyNotify:
      // The host destroyed its window (and ours with it) before closing the editor.
      window_ = 0;
      break;
    default:
      break;
  }
}

// X reports logical buttons: with a left-handed pointer mapping the physical right button
// already arrives as button 1, so the flags follow the user's swap without more work.
int32_t X11Window::buttonFlag(unsigned int button) const {
  switch (button) {
    case Button1:
      return kLButton;
    case Button2:
      return kMButton;
    case Button3:
      return kRButton;
    default:
      return 0;
  }
}

int32_t X11Window::buttonFlags(unsigned int state) const {
  int32_t flags = modifierFlags(state);
  if (state & Button1Mask) flags |= kLButton;
  if (state & Button2Mask) flags |= kMButton;
  if (state & Button3Mask) flags |= kRButton;
  return flags;
}

int32_t X11Window::modifierFlags(unsigned int state) const {
  int32_t flags = 0;
  if (state & ShiftMask) flags |= kShift;
  if (state & ControlMask) flags |= kControl;
  if (state & Mod1Mask) flags |= kAlt;
  return flags;
}

int32_t X11Window::mouseButtons() {
  if (!isValid()) return 0;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int state = 0;
  XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &state);
  return buttonFlags(state);
}

// The result is relative to the window and can be negative or beyond its size when the pointer is
// outside.
CPoint X11Window::mousePosition() {
  if (!isValid()) return CPoint();
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int state = 0;
  XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &state);
  return toLayout(x, y);
}

void X11Window::waitMilliseconds(uint32_t milliseconds) {
  // Sends buffered drawing before the sleep, so that it is visible during the wait.
  if (display_) XFlush(display_);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int32_t X11Window::showPopup(const PopupMenuRequest& request) {
  if (!isValid() || request.items.empty()) return -1;
  const CRect anchor = toDevice(request.anchor);
  int rootX = 0, rootY = 0;
  Window child = 0;
  // The list is placed on the root window, so the corner is translated and the size added: a
  // corner at root 310, 420 with width 80 gives a right edge of 390.
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), anchor.left, anchor.top,
                        &rootX, &rootY, &child);
  X11PopupList list(display_, request, rootX, rootY, rootX + anchor.width(),
                    rootY + anchor.height(), scale_);
  while (list.isOpen()) {
    XEvent event;
    XNextEvent(display_, &event);
    // Other events of the editor window are dropped while the list is open, so clicks and keys do
    // not reach the frame.
    if (event.xany.window == list.window())
      list.handle(event);
    else if (event.xany.window == window_ && (event.type == Expose || event.type == DestroyNotify))
      dispatch(event);
    if (!isValid()) break;
  }
  return list.isOpen() ? -1 : list.choice();
}
