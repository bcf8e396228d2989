// PNG files through GDI+'s PNG encoder.
#include <windows.h>
// After windows.h, which they build on.
#include <gdiplus.h>
#include <objidl.h>

#include <vector>

#include "host/lib/win32/SystemErrorText.h"
#include "host/render/PngFile.h"

namespace {

// The program's paths are in the system's code page, as the A functions take them.
std::wstring wide(const std::string& text) {
  // A length of -1 makes the count include the terminating zero: "a.png" gives 6 in a single-byte
  // code page, and the final resize drops it to 5.
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result.data(), length);
  result.resize(static_cast<size_t>(length - 1));
  return result;
}

// GDI+ is asked twice, first for the size and then for the table. bytes can exceed count entries
// because the strings that MimeType points to lie in the same buffer, which must therefore live
// through the loop.
bool pngEncoder(CLSID& encoder) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
    return false;
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/png") {
      encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// GDI+ for the lifetime of the object.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiplusSession() {
    // Shutdown pairs with a successful startup; after a failed one there is no valid token.
    if (started) Gdiplus::GdiplusShutdown(token);
  }
  // A copy would shut down the same token a second time.
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool running() const { return started; }

 private:
  ULONG_PTR token = 0;
  bool started = false;
};

// The pixels as a premultiplied 32-bit bitmap (GDI+'s PARGB is the same layout), saved as PNG.
bool encode(const uint32_t* pixels, int width, int height, const std::wstring& file) {
  CLSID encoder{};
  if (!pngEncoder(encoder)) return false;
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The bitmap uses the caller's pixels in place instead of copying them, so they must stay valid
  // until it is disposed.
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(
          width, height, width * static_cast<INT>(sizeof(uint32_t)), PixelFormat32bppPARGB,
          reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)), &bitmap) != Gdiplus::Ok)
    return false;
  // The result is kept so that the bitmap is disposed whether or not saving worked.
  bool saved = Gdiplus::DllExports::GdipSaveImageToFile(bitmap, file.c_str(), &encoder, nullptr) ==
               Gdiplus::Ok;
  Gdiplus::DllExports::GdipDisposeImage(bitmap);
  return saved;
}

}  // namespace

bool writePngFile(const uint32_t* pixels, int width, int height, const std::string& path,
                  std::string& error) {
  // Lives until the function returns, so encode has disposed its bitmap before GDI+ shuts down.
  GdiplusSession gdiplus;
  if (!gdiplus.running()) {
    error = path + ": the picture encoder (GDI+) cannot start";
    return false;
  }
  // The process id keeps two runs with the same target apart: out.png in process 1234 is first
  // written as out.png.1234.part.
  std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".part";
  if (!encode(pixels, width, height, wide(temporary))) {
    DeleteFileA(temporary.c_str());
    error = path + ": cannot write the picture";
    return false;
  }
  // Without the replace flag, the move would fail whenever a picture already exists at path.
  if (!MoveFileExA(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // The error code is read before DeleteFileA, which could overwrite it.
    error = path + ": " + systemErrorText(GetLastError());
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}
