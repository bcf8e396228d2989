#pragma once
// The two registry roots the settings store uses: the machine hive, where the settings belong,
// and the user's hive, where they go when the machine hive is not writable (a user without
// administrator rights). Tests put keys of their own in their place for a scope, e.g. a
// read-only key for the machine hive:
//   platform::RegistryHives::ScopedOverride use({readOnlyKey, scratchKey});

#include <windows.h>

namespace platform {

struct RegistryHives {
  HKEY machine = HKEY_LOCAL_MACHINE;
  HKEY user = HKEY_CURRENT_USER;

  // The roots in use: the system's unless a test has put others in place.
  static RegistryHives current();

  class ScopedOverride;
};

class RegistryHives::ScopedOverride {
 public:
  explicit ScopedOverride(RegistryHives replacement);
  ~ScopedOverride();
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  RegistryHives previous;
};

}  // namespace platform
