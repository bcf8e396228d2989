#pragma once
// A window class of this module, registered while windows of it exist: the first use registers
// it, the last one unregisters it, so the DLL leaves no class behind when the host unloads it.
//
// Any thread.

#include "gui/win32/Win32Headers.h"

struct Win32WindowClassEntry {
  const wchar_t* name;
  WNDPROC procedure;
  int users = 0;  // guarded by the registrations' lock
};

class Win32WindowClassUse {
 public:
  explicit Win32WindowClassUse(Win32WindowClassEntry& entry);
  ~Win32WindowClassUse();
  Win32WindowClassUse(const Win32WindowClassUse&) = delete;
  Win32WindowClassUse& operator=(const Win32WindowClassUse&) = delete;

  bool isRegistered() const { return registered_; }

 private:
  Win32WindowClassEntry& entry_;
  bool registered_ = false;
};
