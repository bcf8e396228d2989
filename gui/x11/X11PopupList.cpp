/*
 * Shows a menu's entries in an undecorated X window and feeds its input to choice_, which keeps
 * the highlight and the outcome. The constructor measures, places and maps the window; the
 * MapNotify that follows makes handle grab the pointer and keyboard. When choice_ reports a
 * change, paint redraws the whole list into picture_ and puts it on the window.
 */
#include "gui/x11/X11PopupList.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "gui/PopupListView.h"
#include "gui/PopupPlacement.h"
#include "gui/cairo/CairoCanvas.h"
#include "gui/x11/X11BackBuffer.h"

namespace {

constexpr int32_t kGrabAttempts = 20;  // a fresh window may not be viewable at once
constexpr int kGrabRetryMilliseconds = 5;

// Rounds to the nearest pixel, halves away from zero: 15 at scale 1.5 is 22.5 and gives 23.
int32_t toDevice(int32_t layout, double scale) {
  return static_cast<int32_t>(std::lround(layout * scale));
}

// The view needs a canvas before the list has a window, so a one-pixel scratch surface lends it
// one. The canvas lives inside the lambda so that it ends before its context is destroyed.
PopupListView measuredView(const PopupMenuRequest& request, double scale, int32_t anchorWidth) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* context = cairo_create(scratch);
  PopupListView view = [&] {
    CairoCanvas canvas(context, scale);
    return PopupListView(request, canvas, anchorWidth);
  }();
  cairo_destroy(context);
  cairo_surface_destroy(scratch);
  return view;
}

}  // namespace

X11PopupList::X11PopupList(Display* display, const PopupMenuRequest& request, int32_t anchorLeft,
                           int32_t anchorTop, int32_t anchorRight, int32_t anchorBottom,
                           double scale)
    : display_(display),
      scale_(scale),
      view_(measuredView(request, scale, static_cast<int32_t>((anchorRight - anchorLeft) / scale))),
      choice_(request.current, view_.itemCount()) {
  const int screen = DefaultScreen(display_);
  const PopupGeometry placed = placePopup(
      view_.itemCount(), toDevice(view_.itemHeight(), scale), toDevice(view_.columnWidth(), scale),
      {anchorLeft, anchorTop, anchorRight, anchorBottom}, DisplayWidth(display_, screen),
      DisplayHeight(display_, screen));
  // The rows come out of the placement, which itself needs the view's sizes, so they can only be
  // set now.
  view_.setRows(placed.rows);

  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing or placing the list, or giving it the focus; the keys
  // come through the keyboard grab.
  attributes.override_redirect = True;
  attributes.save_under = True;
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | KeyPressMask;
  window_ = XCreateWindow(display_, RootWindow(display_, screen), placed.x, placed.y,
                          static_cast<unsigned>(std::max(placed.width, 1)),
                          static_cast<unsigned>(std::max(placed.height, 1)), 0, CopyFromParent,
                          InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
  // Drawn into a back buffer and put on the window whole, so a new highlight never flickers.
  picture_ =
      std::make_unique<X11BackBuffer>(display_, DefaultVisual(display_, screen),
                                      DefaultDepth(display_, screen), placed.width, placed.height);
  copyContext_ = XCreateGC(display_, window_, 0, nullptr);
  XMapRaised(display_, window_);
  XFlush(display_);
}

X11PopupList::~X11PopupList() {
  if (grabbed_) {
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
  }
  picture_.reset();
  XFreeGC(display_, copyContext_);
  XDestroyWindow(display_, window_);
  XFlush(display_);
}

void X11PopupList::grabInput() {
  constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  for (int attempt = 0; attempt < kGrabAttempts && !grabbed_; ++attempt) {
    // Fails while the window is not viewable; the retries sleep at most 20 times 5 ms, 100 ms in
    // all, on this thread. With owner_events False, presses outside the list are reported too, in
    // this window's coordinates.
    grabbed_ = XGrabPointer(display_, window_, False, kPointerEvents, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime) == GrabSuccess;
    if (!grabbed_) std::this_thread::sleep_for(std::chrono::milliseconds(kGrabRetryMilliseconds));
  }
  // Without the grab a click outside would never reach the list, and it could not close.
  if (!grabbed_) {
    choice_.close(-1);
    return;
  }
  XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void X11PopupList::handle(XEvent& event) {
  switch (event.type) {
    case MapNotify:
      grabInput();
      break;
    case Expose:
      // Exposures come in a series counting down to 0; paint puts the whole picture, so once at
      // the end is enough.
      if (event.xexpose.count == 0) paint();
      break;
    case MotionNotify:
      if (choice_.pointerMoved(itemAt(event.xmotion.x, event.xmotion.y),
                               event.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)))
        paint();
      break;
    case ButtonPress: {
      if (event.xbutton.button > Button3) break;  // the wheel neither chooses nor closes
      choice_.pressed(itemAt(event.xbutton.x, event.xbutton.y));
      break;
    }
    case ButtonRelease:
      choice_.released(itemAt(event.xbutton.x, event.xbutton.y));
      break;
    case KeyPress: {
      // Index 0 is the unshifted keysym, so Shift does not change which key is matched.
      const KeySym symbol = XLookupKeysym(&event.xkey, 0);
      using Key = PopupListChoice::Key;
      bool moved = false;
      if (symbol == XK_Escape) moved = choice_.key(Key::Escape);
      if (symbol == XK_Return || symbol == XK_KP_Enter) moved = choice_.key(Key::Return);
      if (symbol == XK_Down) moved = choice_.key(Key::Down);
      if (symbol == XK_Up) moved = choice_.key(Key::Up);
      if (moved) paint();
      break;
    }
    default:
      break;
  }
}

int32_t X11PopupList::itemAt(int32_t x, int32_t y) const {
  // The casts below cut toward zero, so without this test -1 at scale 2 would become 0, a point
  // inside the list.
  if (x < 0 || y < 0) return -1;
  return view_.itemAt(static_cast<int32_t>(x / scale_), static_cast<int32_t>(y / scale_));
}

void X11PopupList::paint() {
  cairo_t* context = cairo_create(picture_->surface());
  {
    CairoCanvas canvas(context, scale_);
    view_.paint(canvas, choice_.highlighted());
  }
  cairo_destroy(context);
  picture_->put(window_, copyContext_, CRect(0, 0, picture_->width(), picture_->height()));
  // Sends the request now instead of leaving it in Xlib's buffer until a later call.
  XFlush(display_);
}
