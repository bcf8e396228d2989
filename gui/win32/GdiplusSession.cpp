#include "gui/win32/GdiplusSession.h"

#include <mutex>

namespace {

std::mutex sessionMutex;
int sessions = 0;
ULONG_PTR startupToken = 0;

// GDI+'s headers keep the generic typographic string format, once asked for, in a pointer of
// this module; it belongs to one GDI+ run. Its wrapper (allocated by GDI+) is freed without its
// destructor, which would delete GDI+'s own format, so the next run asks again.
void forgetGenericFormat() {
  if (!Gdiplus::_GdipStringFormatCachedGenericTypographic) return;
  Gdiplus::DllExports::GdipFree(Gdiplus::_GdipStringFormatCachedGenericTypographic);
  Gdiplus::_GdipStringFormatCachedGenericTypographic = nullptr;
}

}  // namespace

GdiplusSession::GdiplusSession() {
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (sessions == 0) {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&startupToken, &input, nullptr) != Gdiplus::Ok) return;
  }
  ++sessions;
  running_ = true;
}

GdiplusSession::~GdiplusSession() {
  if (!running_) return;
  std::lock_guard<std::mutex> lock(sessionMutex);
  if (--sessions > 0) return;
  forgetGenericFormat();
  Gdiplus::GdiplusShutdown(startupToken);
}
