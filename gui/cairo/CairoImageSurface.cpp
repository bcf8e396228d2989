// ImageSurface on a cairo image surface.
#include <cairo.h>

#include "gui/ImageSurface.h"
#include "gui/cairo/CairoCanvas.h"

namespace {

// The context is made before the canvas over it and destroyed after it.
struct OwnContext {
  // cairo_create takes its own reference on the surface, so the pixels stay alive while a canvas
  // is open.
  explicit OwnContext(cairo_surface_t* surface) : context(cairo_create(surface)) {}
  ~OwnContext() { cairo_destroy(context); }
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;
  cairo_t* context;
};

// Bases are built in the order listed, so context is set before CairoCanvas receives it; swapping
// the two would pass on an uninitialised pointer.
class SurfaceCanvas : private OwnContext, public CairoCanvas {
 public:
  SurfaceCanvas(cairo_surface_t* surface, double scale)
      : OwnContext(surface), CairoCanvas(context, scale) {}
};

class CairoImageSurface : public ImageSurface {
 public:
  // cairo answers a failed creation with a surface in an error state, not with null, so the
  // getters and the destructor need no null test.
  CairoImageSurface(int32_t width, int32_t height)
      : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
  ~CairoImageSurface() override { cairo_surface_destroy(image_); }
  CairoImageSurface(const CairoImageSurface&) = delete;
  CairoImageSurface& operator=(const CairoImageSurface&) = delete;

  int32_t width() const override { return cairo_image_surface_get_width(image_); }
  int32_t height() const override { return cairo_image_surface_get_height(image_); }
  // Bytes from one row to the next as cairo laid them out; step through data() with this.
  int32_t stride() const override { return cairo_image_surface_get_stride(image_); }
  const uint8_t* data() const override { return cairo_image_surface_get_data(image_); }

  std::unique_ptr<Canvas> openCanvas(double scale) override {
    return std::make_unique<SurfaceCanvas>(image_, scale);
  }
  // cairo may hold drawing back, so call this before reading data() directly.
  void flush() override { cairo_surface_flush(image_); }

  bool writePng(const std::string& path) const override {
    return cairo_surface_write_to_png(image_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_surface_t* image_;
};

}  // namespace

std::unique_ptr<ImageSurface> ImageSurface::create(int32_t width, int32_t height) {
  return std::make_unique<CairoImageSurface>(width, height);
}
