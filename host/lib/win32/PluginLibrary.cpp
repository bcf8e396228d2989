// Loading on Windows: LoadLibrary and GetProcAddress.
#include "host/lib/PluginLibrary.h"

#include <windows.h>

#include "host/lib/win32/SystemErrorText.h"

bool PluginLibrary::open(const std::string& path) {
  close();
  errorText.clear();
  libraryPath = path;
  // A bare name would make LoadLibrary search the system's folders; a plug-in is always given
  // by path. The library's own folder is searched for what it loads in turn.
  std::string target = path.find_first_of("\\/") == std::string::npos ? ".\\" + path : path;
  HMODULE module = LoadLibraryExA(target.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    errorText = "cannot load " + path + ": " + systemErrorText(GetLastError());
    return false;
  }
  handle = module;
  for (const char* name : {"VSTPluginMain", "main"}) {
    if (FARPROC symbol = GetProcAddress(module, name)) {
      entryFunction = reinterpret_cast<VstPluginMainProc>(reinterpret_cast<void*>(symbol));
      entrySymbol = name;
      return true;
    }
  }
  errorText = path + " has no VSTPluginMain or main entry";
  close();
  return false;
}

void PluginLibrary::close() {
  if (handle) FreeLibrary(static_cast<HMODULE>(handle));
  handle = nullptr;
  entryFunction = nullptr;
  entrySymbol.clear();
}
