// The native window system on Windows: frames become child windows of the host's HWND.
#include "gui/WindowSystem.h"
#include "gui/win32/Win32Window.h"

namespace {

class Win32WindowSystem : public WindowSystem {
 public:
  std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                               int32_t height, double scale) override {
    return std::make_unique<Win32Window>(frame, parent, width, height, scale);
  }
};

}  // namespace

WindowSystem& WindowSystem::native() {
  static Win32WindowSystem system;
  return system;
}
