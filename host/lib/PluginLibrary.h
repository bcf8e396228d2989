// A plug-in shared library opened with dlopen (LoadLibrary on Windows: host/lib/win32/), and its
// VST 2 entry function: VSTPluginMain, else main. Closing unloads the library, so every effect it
// made must be closed first (VstPlugin keeps that order). Loading runs the library's static
// constructors on the calling thread.
#pragma once

#include <string>

#include "vst/AEffect.h"

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  PluginLibrary(PluginLibrary&& other) noexcept;
  PluginLibrary& operator=(PluginLibrary&& other) noexcept;

  // Opens the library at path and finds its entry. On failure false, and error() says why in
  // one line ("cannot load PATH: ...", "PATH has no VSTPluginMain or main entry").
  bool open(const std::string& path);
  void close();

  bool isOpen() const { return handle != nullptr; }
  VstPluginMainProc entry() const { return entryFunction; }
  // The name of the entry found ("VSTPluginMain" or "main"), "" when none.
  const std::string& entryName() const { return entrySymbol; }
  const std::string& path() const { return libraryPath; }
  const std::string& error() const { return errorText; }

 private:
  // The system's part (posix/, win32/): load by path (null with `reason` on failure), look up an
  // exported symbol (null when missing), unload.
  static void* loadLibrary(const std::string& path, std::string& reason);
  static void* findSymbol(void* library, const char* name);
  static void unloadLibrary(void* library);

  void* handle = nullptr;
  VstPluginMainProc entryFunction = nullptr;
  std::string entrySymbol;
  std::string libraryPath;
  std::string errorText;
};
