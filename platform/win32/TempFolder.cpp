// The system's temporary folder on Windows: what GetTempPath names (TMP, TEMP, USERPROFILE or
// the Windows folder), without its trailing separator unless it is a drive's root.
#include "platform/TempFolder.h"

#include <windows.h>

#include "platform/win32/NativePath.h"

namespace platform {

std::string TempFolder::path() {
  char buffer[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return "C:\\";
  return NativePath::withoutTrailingSeparator(std::string(buffer, length));
}

}  // namespace platform
