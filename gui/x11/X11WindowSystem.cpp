// Until the X11 backend is built in, the native system makes windows that are not valid: a frame
// then draws nothing and receives nothing.
#include "gui/x11/X11WindowSystem.h"

#include "gui/PlatformWindow.h"

namespace {

class NoWindow : public PlatformWindow {
 public:
  bool isValid() const override { return false; }
  uintptr_t systemWindow() const override { return 0; }
  void setSize(int32_t, int32_t, double) override {}
  void invalidate(const CRect&) override {}
  void flush() override {}
  void processEvents() override {}
  int32_t mouseButtons() override { return 0; }
  CPoint mousePosition() override { return CPoint(); }
  void waitMilliseconds(uint32_t) override {}
  int32_t showPopup(const PopupMenuRequest&) override { return -1; }
};

class NoWindowSystem : public WindowSystem {
 public:
  std::unique_ptr<PlatformWindow> createWindow(CFrame&, void*, int32_t, int32_t, double) override {
    return std::make_unique<NoWindow>();
  }
};

}  // namespace

WindowSystem& x11WindowSystem() {
  static NoWindowSystem system;
  return system;
}
