// The native window system on Linux: frames become X11 child windows of the host's parent window.
#include "gui/WindowSystem.h"
#include "gui/x11/X11Window.h"

namespace {

class X11WindowSystem : public WindowSystem {
 public:
  std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                               int32_t height, double scale) override {
    return std::make_unique<X11Window>(frame, parent, width, height, scale);
  }
};

}  // namespace

WindowSystem& WindowSystem::native() {
  static X11WindowSystem system;
  return system;
}
