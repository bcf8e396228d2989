/*
 * Decides which system makes new windows: the installed override if there is one, otherwise the
 * shared native system.
 */
#include "gui/WindowSystem.h"

#include <atomic>

#include "gui/NativeWindow.h"
#include "gui/PlatformWindow.h"

namespace {

std::atomic<WindowSystem*> installed{nullptr};

class NativeWindowSystem : public WindowSystem {
 public:
  std::unique_ptr<PlatformWindow> createWindow(CFrame& frame, void* parent, int32_t width,
                                               int32_t height, double scale) override {
    return createNativeWindow(frame, parent, width, height, scale);
  }
};

}  // namespace

WindowSystem& WindowSystem::current() {
  WindowSystem* system = installed.load(std::memory_order_acquire);
  return system ? *system : native();
}

WindowSystem& WindowSystem::native() {
  static NativeWindowSystem system;
  return system;
}

// Remembers the system it displaces, so overrides can nest; they must end in reverse order, or an
// older pointer is put back. The replacement is held by address and has to outlive the scope.
WindowSystem::ScopedOverride::ScopedOverride(WindowSystem& replacement)
    : previous(installed.exchange(&replacement, std::memory_order_acq_rel)) {}

WindowSystem::ScopedOverride::~ScopedOverride() {
  installed.store(previous, std::memory_order_release);
}
