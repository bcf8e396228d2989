// Loading on Windows: LoadLibrary and GetProcAddress.
#include "host/lib/PluginLibrary.h"

#include <windows.h>

#include "host/lib/win32/SystemErrorText.h"

void* PluginLibrary::loadLibrary(const std::string& path, std::string& reason) {
  // A bare name would make LoadLibrary search the system's folders; a plug-in is always given
  // by path. The library's own folder is searched for what it loads in turn.
  std::string target = path.find_first_of("\\/") == std::string::npos ? ".\\" + path : path;
  HMODULE module = LoadLibraryExA(target.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) reason = systemErrorText(GetLastError());
  return module;
}

void* PluginLibrary::findSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void PluginLibrary::unloadLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}
