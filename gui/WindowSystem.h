#pragma once
// Makes the window a frame lives in: the X11 child window of the host's parent window by
// default. Tests and snapshots install the offscreen system for a scope:
//   OffscreenWindowSystem offscreen;
//   WindowSystem::ScopedOverride use(offscreen);
//
// User-interface thread.

#include <cstdint>
#include <memory>

class CFrame;
class PlatformWindow;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // parent: the host's window (X11 window id as a pointer). width, height: layout pixels.
  virtual std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                                       int32_t height, double scale) = 0;

  static WindowSystem& current();
  static WindowSystem& native();

  class ScopedOverride {
   public:
    explicit ScopedOverride(WindowSystem& replacement);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

   private:
    WindowSystem* previous;
  };
};
