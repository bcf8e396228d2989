/*
 * Lets cairo draw and Xlib send the same pixels with no copy between them. The constructor makes
 * the surface and, when the visual matches cairo's pixel layout, wraps an XImage round its memory;
 * put then sends clipped parts of it. Without the image, put does nothing.
 */
#include "gui/x11/X11BackBuffer.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace {

constexpr unsigned long kRedMask = 0xff0000;
constexpr unsigned long kGreenMask = 0x00ff00;
constexpr unsigned long kBlueMask = 0x0000ff;

bool littleEndian() {
  const uint32_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

}  // namespace

bool X11BackBuffer::suitsVisual(const Visual* visual, int depth) {
  return visual && (depth == 24 || depth == 32) && visual->red_mask == kRedMask &&
         visual->green_mask == kGreenMask && visual->blue_mask == kBlueMask;
}

X11BackBuffer::X11BackBuffer(Display* display, Visual* visual, int depth, int32_t width,
                             int32_t height)
    : display_(display), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  // Leaving here keeps image_ null, so isValid() is false; the destructor still releases the
  // surface.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || !suitsVisual(visual, depth)) return;
  // cairo's RGB24 words are 0x00RRGGBB in the machine's byte order; Xlib swaps the bytes for a
  // server of the other order.
  image_ = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                        reinterpret_cast<char*>(cairo_image_surface_get_data(surface_)),
                        static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32,
                        cairo_image_surface_get_stride(surface_));
  // XCreateImage starts with the server's byte order, but cairo wrote these words in this
  // machine's.
  if (image_) image_->byte_order = littleEndian() ? LSBFirst : MSBFirst;
}

X11BackBuffer::~X11BackBuffer() {
  if (image_) {
    image_->data = nullptr;  // cairo's
    XDestroyImage(image_);
  }
  cairo_surface_destroy(surface_);
}

void X11BackBuffer::put(Drawable target, GC context, const CRect& area) {
  if (!image_) return;
  // An area from -10 to 50 across, on a buffer 40 wide, becomes 0 to 40.
  const CRect part = area.intersection(CRect(0, 0, width_, height_));
  if (part.isEmpty()) return;
  // Finishes cairo's pending drawing before Xlib reads the pixels directly.
  cairo_surface_flush(surface_);
  XPutImage(display_, target, context, image_, part.left, part.top, part.left, part.top,
            static_cast<unsigned>(part.width()), static_cast<unsigned>(part.height()));
}
