// The module this code is linked into (Orbex.dll inside a host, or the program itself), found
// from the address of one of its functions, and its file through GetModuleFileName.
#include "platform/LibraryPath.h"

#include <windows.h>

#include <vector>

#include "platform/win32/NativePath.h"

namespace platform {
namespace {

// Any function of this module will do; this one exists to be looked up.
void anchor() {}

}  // namespace

std::string LibraryPath::path() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&anchor), &module))
    return std::string();
  // The name may pass MAX_PATH (long-path prefixes): grow until it fits.
  for (DWORD size = MAX_PATH + 1; size <= 32768 * 2; size *= 2) {
    std::vector<char> buffer(size);
    DWORD length = GetModuleFileNameA(module, buffer.data(), size);
    if (length == 0) return std::string();
    if (length < size) return std::string(buffer.data(), length);
  }
  return std::string();
}

std::string LibraryPath::directory() {
  return NativePath::folderOf(path());
}

}  // namespace platform
