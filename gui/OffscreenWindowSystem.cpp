/*
 * Makes offscreen windows and keeps a non-owning list of those still alive, plus the newest one.
 * The caller owns each window, which holds a pointer back to this system so that its end can be
 * recorded here.
 */
#include <algorithm>

#include "gui/OffscreenWindow.h"

OffscreenWindowSystem::~OffscreenWindowSystem() {
  // Windows that outlive their system must not report back to it.
  for (OffscreenWindow* window : windows_) window->system_ = nullptr;
}

std::unique_ptr<PlatformWindow> OffscreenWindowSystem::createWindow(CFrame& frame, void* /*parent*/,
                                                                    int32_t width, int32_t height,
                                                                    double scale) {
  auto window = std::make_unique<OffscreenWindow>(frame, width, height, scale);
  window->system_ = this;
  windows_.push_back(window.get());
  last_ = window.get();
  return window;
}

void OffscreenWindowSystem::windowDestroyed(OffscreenWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // Falls back to null, not to the window made before it.
  if (last_ == window) last_ = nullptr;
}
