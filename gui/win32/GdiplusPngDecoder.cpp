// decodePng on GDI+'s PNG reader, from bytes in memory.
#include <shlwapi.h>

#include <cstring>

#include "gui/SkinImage.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// Skin pictures are a few thousand pixels at most; anything far larger is damage, not a skin.
constexpr int32_t kLargestSide = 16384;

}  // namespace

std::shared_ptr<const SkinImage> decodePng(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  if (!readPngSize(data, size, width, height) || width > kLargestSide || height > kLargestSide ||
      size > UINT_MAX)
    return nullptr;
  GdiplusSession session;
  if (!session.isRunning()) return nullptr;
  IStream* stream = SHCreateMemStream(data, static_cast<UINT>(size));
  if (!stream) return nullptr;
  std::shared_ptr<SkinImage> image;
  {
    Gdiplus::Bitmap bitmap(stream);
    Gdiplus::BitmapData locked{};
    Gdiplus::Rect whole(0, 0, width, height);
    // GDI+ converts whatever the PNG holds to premultiplied ARGB words, cairo's layout too.
    if (bitmap.GetLastStatus() == Gdiplus::Ok && static_cast<int32_t>(bitmap.GetWidth()) == width &&
        static_cast<int32_t>(bitmap.GetHeight()) == height &&
        bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &locked) ==
            Gdiplus::Ok) {
      image = std::make_shared<SkinImage>();
      image->width = width;
      image->height = height;
      image->stride = width * 4;
      image->pixels.resize(static_cast<size_t>(width) * height);
      const auto* rows = static_cast<const uint8_t*>(locked.Scan0);
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(&image->pixels[static_cast<size_t>(y) * width], rows + y * locked.Stride,
                    static_cast<size_t>(width) * 4);
      bitmap.UnlockBits(&locked);
    }
  }
  stream->Release();
  return image;
}
