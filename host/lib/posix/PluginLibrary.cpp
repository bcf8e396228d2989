// Loading on POSIX: dlopen and dlsym.
#include "host/lib/PluginLibrary.h"

#include <dlfcn.h>

void* PluginLibrary::loadLibrary(const std::string& path, std::string& reason) {
  // A bare name would make dlopen search the library path; a plug-in is always given by path.
  std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  void* library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* text = dlerror();
    reason = text ? text : "unknown error";
  }
  return library;
}

void* PluginLibrary::findSymbol(void* library, const char* name) {
  dlerror();
  void* symbol = dlsym(library, name);
  return dlerror() ? nullptr : symbol;
}

void PluginLibrary::unloadLibrary(void* library) {
  dlclose(library);
}
