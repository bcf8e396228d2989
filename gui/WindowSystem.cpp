#include "gui/WindowSystem.h"

#include <atomic>

namespace {

std::atomic<WindowSystem*> installed{nullptr};

}  // namespace

WindowSystem& WindowSystem::current() {
  WindowSystem* system = installed.load(std::memory_order_acquire);
  return system ? *system : native();
}

WindowSystem::ScopedOverride::ScopedOverride(WindowSystem& replacement)
    : previous(installed.exchange(&replacement, std::memory_order_acq_rel)) {}

WindowSystem::ScopedOverride::~ScopedOverride() {
  installed.store(previous, std::memory_order_release);
}
