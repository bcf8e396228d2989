#include "host/render/ProgramFolder.h"

#include <windows.h>

#include <vector>

std::string programFolder() {
  // The name may pass MAX_PATH (long-path prefixes): grow until it fits.
  for (DWORD size = MAX_PATH + 1; size <= 65536; size *= 2) {
    std::vector<char> buffer(size);
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length == 0) return "";
    if (length < size) {
      std::string path(buffer.data(), length);
      size_t separator = path.find_last_of("\\/");
      return separator == std::string::npos ? "" : path.substr(0, separator);
    }
  }
  return "";
}
