#include "host/lib/PluginLibrary.h"

#include <utility>

PluginLibrary::~PluginLibrary() {
  close();
}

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
