#include "gui/x11/X11PopupList.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "gui/FontIds.h"
#include "gui/cairo/CairoCanvas.h"
#include "gui/x11/PopupPlacement.h"
#include "gui/x11/X11BackBuffer.h"

namespace {

constexpr int32_t kItemPadding = 4;   // layout pixels above and below the text
constexpr int32_t kCheckColumn = 14;  // room for the check mark left of the text
constexpr int32_t kRightMargin = 8;
constexpr int32_t kGrabAttempts = 20;  // a fresh window may not be viewable at once
constexpr int kGrabRetryMilliseconds = 5;
constexpr CColor kListBackground{28, 32, 40, 255};
constexpr CColor kListBorder{110, 120, 140, 255};
constexpr CColor kHighlight{70, 90, 125, 255};

int32_t toDevice(int32_t layout, double scale) {
  return static_cast<int32_t>(std::lround(layout * scale));
}

int32_t widestItem(const PopupMenuRequest& request, double scale) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* context = cairo_create(scratch);
  int32_t widest = 0;
  {
    CairoCanvas canvas(context, scale);
    for (const std::string& item : request.items)
      widest = std::max(widest, canvas.textWidth(item, request.fontId));
  }
  cairo_destroy(context);
  cairo_surface_destroy(scratch);
  return widest;
}

}  // namespace

X11PopupList::X11PopupList(Display* display, const PopupMenuRequest& request, int32_t anchorLeft,
                           int32_t anchorTop, int32_t anchorRight, int32_t anchorBottom,
                           double scale)
    : display_(display), request_(request), scale_(scale), highlighted_(request.current) {
  itemHeight_ = static_cast<int32_t>(std::ceil(fontPixelHeight(request.fontId))) + kItemPadding;
  const int32_t anchorWidth = static_cast<int32_t>((anchorRight - anchorLeft) / scale);
  columnWidth_ = std::max(kCheckColumn + widestItem(request, scale) + kRightMargin, anchorWidth);

  const int screen = DefaultScreen(display_);
  const PopupGeometry placed =
      placePopup(itemCount(), toDevice(itemHeight_, scale), toDevice(columnWidth_, scale),
                 {anchorLeft, anchorTop, anchorRight, anchorBottom}, DisplayWidth(display_, screen),
                 DisplayHeight(display_, screen));
  rows_ = placed.rows;

  XSetWindowAttributes attributes{};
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
    grabbed_ = XGrabPointer(display_, window_, False, kPointerEvents, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime) == GrabSuccess;
    if (!grabbed_) std::this_thread::sleep_for(std::chrono::milliseconds(kGrabRetryMilliseconds));
  }
  // Without the grab a click outside would never reach the list, and it could not close.
  if (!grabbed_) {
    close(-1);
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
      if (event.xexpose.count == 0) paint();
      break;
    case MotionNotify: {
      const int32_t item = itemAt(event.xmotion.x, event.xmotion.y);
      if (item >= 0) {
        highlight(item);
        if (event.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) draggedIn_ = true;
      }
      break;
    }
    case ButtonPress: {
      if (event.xbutton.button > Button3) break;  // the wheel neither chooses nor closes
      close(itemAt(event.xbutton.x, event.xbutton.y));
      break;
    }
    case ButtonRelease: {
      // The release of the click that opened the list lands outside it unless the user
      // dragged into the list: only then does it choose.
      const int32_t item = itemAt(event.xbutton.x, event.xbutton.y);
      if (draggedIn_ && item >= 0) close(item);
      draggedIn_ = false;
      break;
    }
    case KeyPress: {
      const KeySym symbol = XLookupKeysym(&event.xkey, 0);
      if (symbol == XK_Escape) close(-1);
      if (symbol == XK_Return || symbol == XK_KP_Enter) close(highlighted_);
      if (symbol == XK_Down) highlight(std::min(highlighted_ + 1, itemCount() - 1));
      if (symbol == XK_Up) highlight(std::max(highlighted_ - 1, 0));
      break;
    }
    default:
      break;
  }
}

void X11PopupList::close(int32_t choice) {
  open_ = false;
  choice_ = choice;
}

void X11PopupList::highlight(int32_t item) {
  if (item == highlighted_) return;
  highlighted_ = item;
  paint();
}

int32_t X11PopupList::itemAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0) return -1;
  const int32_t column = static_cast<int32_t>(x / scale_) / columnWidth_;
  const int32_t row = static_cast<int32_t>(y / scale_) / itemHeight_;
  if (row >= rows_) return -1;
  const int32_t item = column * rows_ + row;
  return item < itemCount() ? item : -1;
}

void X11PopupList::paint() {
  cairo_t* context = cairo_create(picture_->surface());
  {
    CairoCanvas canvas(context, scale_);
    const int32_t columns = (itemCount() + rows_ - 1) / rows_;
    const CRect whole(0, 0, columns * columnWidth_, rows_ * itemHeight_);
    canvas.fillRect(whole, kListBackground);
    for (int32_t item = 0; item < itemCount(); ++item) {
      const CRect cell = CRect::fromSize((item / rows_) * columnWidth_,
                                         (item % rows_) * itemHeight_, columnWidth_, itemHeight_);
      if (item == highlighted_) canvas.fillRect(cell, kHighlight);
      const bool checked =
          item < static_cast<int32_t>(request_.checked.size()) && request_.checked[item];
      if (checked) {
        // A tick: down to the bottom of its box, then up to the top right.
        const int32_t middle = cell.top + itemHeight_ / 2;
        canvas.line(CPoint(cell.left + 3, middle), CPoint(cell.left + 6, middle + 3),
                    request_.fontColour);
        canvas.line(CPoint(cell.left + 6, middle + 3), CPoint(cell.left + 11, middle - 3),
                    request_.fontColour);
      }
      CRect text = cell;
      text.left += kCheckColumn;
      canvas.drawText(request_.items[item], text, kLeftText, request_.fontId, request_.fontColour);
    }
    canvas.frameRect(whole, kListBorder);
  }
  cairo_destroy(context);
  picture_->put(window_, copyContext_, CRect(0, 0, picture_->width(), picture_->height()));
  XFlush(display_);
}
