// The native window system on Windows: frames become child windows of the host's HWND.
#include "gui/NativeWindow.h"
#include "gui/win32/Win32Window.h"

std::unique_ptr<PlatformWindow> createNativeWindow(CFrame& frame, void* parent, int32_t width,
                                                   int32_t height, double scale) {
  return std::make_unique<Win32Window>(frame, parent, width, height, scale);
}
