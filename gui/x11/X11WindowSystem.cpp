// The native window system on Linux: frames become X11 child windows of the host's parent window.
#include "gui/NativeWindow.h"
#include "gui/x11/X11Window.h"

std::unique_ptr<PlatformWindow> createNativeWindow(CFrame& frame, void* parent, int32_t width,
                                                   int32_t height, double scale) {
  return std::make_unique<X11Window>(frame, parent, width, height, scale);
}
