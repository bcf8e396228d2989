// orbex-settings-probe: one number value of the settings store, through the plug-in's own
// settings code (RegistryStore over the platform's store: the registry on Windows), so that a
// check can tell what one process left there for the next.
//   orbex-settings-probe write NAME NUMBER   exit 0 when written
//   orbex-settings-probe read NAME           prints the number; exit 1 when there is none
//   orbex-settings-probe where               prints where the values are kept
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/SettingsStore.h"
#include "settings/RegistryStore.h"

int main(int argc, char** argv) {
  RegistryStore store;
  if (argc == 4 && std::strcmp(argv[1], "write") == 0)
    return store.writeNumber(argv[2], std::atoi(argv[3])) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
    int32_t number = 0;
    if (!store.readNumber(argv[2], number)) return 1;
    std::printf("%ld\n", static_cast<long>(number));
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "where") == 0) {
    std::printf("%s\n", platform::SettingsStore().filePath().c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: orbex-settings-probe write NAME NUMBER | read NAME | where\n");
  return 2;
}
