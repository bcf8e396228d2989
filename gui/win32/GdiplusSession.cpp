#include "gui/win32/GdiplusSession.h"

#include <mutex>

namespace {

std::mutex sessionMutex;
int sessions = 0;
ULONG_PTR startupToken = 0;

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
  if (--sessions == 0) Gdiplus::GdiplusShutdown(startupToken);
}
