// ImageSurface on a GDI+ bitmap over pixels of its own.
#include <algorithm>
#include <vector>

#include "gui/ImageSurface.h"
#include "gui/win32/GdiplusCanvas.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// The length of -1 makes the count include the terminator: "a.png" gives 6, five letters and the
// null. A failed conversion leaves a single null, which c_str() shows as an empty path.
std::wstring widePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
  return wide;
}

// Sets encoder only when it returns true.
bool findPngEncoder(CLSID& encoder) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  // The byte size exceeds count times the structure size, because the strings that MimeType and
  // its like point to lie in the same block; storage must therefore outlive the loop.
  std::vector<uint8_t> storage(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(encoders[i].MimeType) != L"image/png") continue;
    encoder = encoders[i].Clsid;
    return true;
  }
  return false;
}

// The Graphics is made before the canvas over it and destroyed after it.
struct OwnGraphics {
  explicit OwnGraphics(Gdiplus::Bitmap* bitmap) : graphics(bitmap) {}
  Gdiplus::Graphics graphics;
};

// The private base comes first so that graphics exists when GdiplusCanvas binds its reference to
// it.
class SurfaceCanvas : private OwnGraphics, public GdiplusCanvas {
 public:
  SurfaceCanvas(Gdiplus::Bitmap* bitmap, double scale)
      : OwnGraphics(bitmap), GdiplusCanvas(graphics, scale) {}
  // This body runs before either base is destroyed, so graphics is still alive; the synchronous
  // flush waits until pending drawing is in the bitmap.
  ~SurfaceCanvas() override { graphics.Flush(Gdiplus::FlushIntentionSync); }
};

class GdiplusImageSurface : public ImageSurface {
 public:
  // Sizes below 1 become 1, so there is at least one pixel to point at. The zero fill is fully
  // transparent in premultiplied ARGB.
  GdiplusImageSurface(int32_t width, int32_t height)
      : width_(std::max(width, 1)),
        height_(std::max(height, 1)),
        pixels_(static_cast<size_t>(width_) * height_, 0u) {
    // The bitmap uses the memory of pixels_ without copying it, so that vector must never be
    // resized while the bitmap lives. Being declared after pixels_, bitmap_ is also destroyed
    // before it.
    if (session_.isRunning())
      bitmap_ = std::make_unique<Gdiplus::Bitmap>(width_, height_, stride(), PixelFormat32bppPARGB,
                                                  reinterpret_cast<BYTE*>(pixels_.data()));
  }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  int32_t stride() const override { return width_ * 4; }
  const uint8_t* data() const override { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

  // Null without GDI+.
  std::unique_ptr<Canvas> openCanvas(double scale) override {
    if (!bitmap_) return nullptr;
    return std::make_unique<SurfaceCanvas>(bitmap_.get(), scale);
  }
  // A Graphics on a bitmap over memory of our own draws into that memory as each call returns.
  void flush() override {}

  bool writePng(const std::string& path) const override {
    CLSID encoder;
    if (!bitmap_ || !findPngEncoder(encoder)) return false;
    return bitmap_->Save(widePath(path).c_str(), &encoder, nullptr) == Gdiplus::Ok;
  }

 private:
  GdiplusSession session_;  // first in, last out: it outlives the bitmap
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

}  // namespace

// The result is not null even when GDI+ failed to start; openCanvas() and writePng() report that
// case.
std::unique_ptr<ImageSurface> ImageSurface::create(int32_t width, int32_t height) {
  return std::make_unique<GdiplusImageSurface>(width, height);
}
