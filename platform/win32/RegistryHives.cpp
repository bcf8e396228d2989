/*
 * Keeps one process-wide pair of registry roots under a mutex; nested overrides must end in
 * reverse order, since each destructor puts back the pair its constructor found.
 */
#include "platform/win32/RegistryHives.h"

#include <mutex>

namespace platform {
namespace {

std::mutex guard;
RegistryHives installed;

}  // namespace

RegistryHives RegistryHives::current() {
  std::lock_guard<std::mutex> lock(guard);
  return installed;
}

RegistryHives::ScopedOverride::ScopedOverride(RegistryHives replacement) {
  std::lock_guard<std::mutex> lock(guard);
  previous = installed;
  installed = replacement;
}

RegistryHives::ScopedOverride::~ScopedOverride() {
  std::lock_guard<std::mutex> lock(guard);
  installed = previous;
}

}  // namespace platform
