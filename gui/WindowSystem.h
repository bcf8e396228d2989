#pragma once
// Makes the window a frame lives in: a child window of the host's parent window by default
// (X11 on Linux, Win32 on Windows). Tests and snapshots install the offscreen system for a scope:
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
  // parent: the host's window (X11 window id as a pointer, or the HWND). width, height: layout
  // pixels.
  virtual std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                                       int32_t height, double scale) = 0;

  static WindowSystem& current();
  // The platform's own: X11 on Linux, Win32 on Windows (createNativeWindow of the backend).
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
