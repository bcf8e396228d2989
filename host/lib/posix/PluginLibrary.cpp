// Loading on POSIX: dlopen and dlsym.
#include "host/lib/PluginLibrary.h"

#include <dlfcn.h>

bool PluginLibrary::open(const std::string& path) {
  close();
  errorText.clear();
  libraryPath = path;
  // A bare name would make dlopen search the library path; a plug-in is always given by path.
  std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    errorText = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    return false;
  }
  for (const char* name : {"VSTPluginMain", "main"}) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol && !dlerror()) {
      entryFunction = reinterpret_cast<VstPluginMainProc>(symbol);
      entrySymbol = name;
      return true;
    }
  }
  errorText = path + " has no VSTPluginMain or main entry";
  close();
  return false;
}

void PluginLibrary::close() {
  if (handle) dlclose(handle);
  handle = nullptr;
  entryFunction = nullptr;
  entrySymbol.clear();
}
