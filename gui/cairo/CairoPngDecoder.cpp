// decodePng on cairo's PNG reader, from bytes in memory.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "gui/SkinImage.h"

namespace {

// Skin pictures are a few thousand pixels at most; anything far larger is damage, not a skin.
constexpr int32_t kLargestSide = 16384;

struct ReadCursor {
  const uint8_t* data;
  size_t size;
  size_t position;
};

cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  if (length > cursor->size - cursor->position) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, cursor->data + cursor->position, length);
  cursor->position += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::shared_ptr<const SkinImage> decodePng(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  if (!readPngSize(data, size, width, height) || width > kLargestSide || height > kLargestSide)
    return nullptr;
  ReadCursor cursor{data, size, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromMemory, &cursor);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  auto image = std::make_shared<SkinImage>();
  image->width = cairo_image_surface_get_width(surface);
  image->height = cairo_image_surface_get_height(surface);
  image->stride = image->width * 4;
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  const uint8_t* rows = cairo_image_surface_get_data(surface);
  const int sourceStride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < image->height; ++y)
    std::memcpy(&image->pixels[static_cast<size_t>(y) * image->width], rows + y * sourceStride,
                static_cast<size_t>(image->width) * 4);
  // A picture without alpha leaves the top byte undefined in cairo's layout: make it opaque.
  if (format == CAIRO_FORMAT_RGB24)
    for (uint32_t& pixel : image->pixels) pixel |= 0xff000000u;
  cairo_surface_destroy(surface);
  return image;
}
