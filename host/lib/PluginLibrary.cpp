/*
 * Loads a plug-in library and resolves its entry function. Both a repeated open() and one that
 * finds no entry go through close(), so after each call the handle and the entry are either both
 * set or both null.
 */
#include "host/lib/PluginLibrary.h"

#include <utility>

PluginLibrary::~PluginLibrary() {
  close();
}

bool PluginLibrary::open(const std::string& path) {
  close();
  errorText.clear();
  libraryPath = path;
  std::string reason;
  handle = loadLibrary(path, reason);
  if (!handle) {
    errorText = "cannot load " + path + ": " + reason;
    return false;
  }
  // The first name found wins, so "main" counts only in a library without VSTPluginMain.
  for (const char* name : {"VSTPluginMain", "main"}) {
    if (void* symbol = findSymbol(handle, name)) {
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
  if (handle) unloadLibrary(handle);
  handle = nullptr;
  entryFunction = nullptr;
  entrySymbol.clear();
}

// The members already hold their defaults here, so the close() inside the assignment has nothing
// to unload.
PluginLibrary::PluginLibrary(PluginLibrary&& other) noexcept {
  *this = std::move(other);
}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept {
  if (this != &other) {
    close();
    handle = std::exchange(other.handle, nullptr);
    entryFunction = std::exchange(other.entryFunction, nullptr);
    entrySymbol = std::move(other.entrySymbol);
    libraryPath = std::move(other.libraryPath);
    errorText = std::move(other.errorText);
  }
  return *this;
}
