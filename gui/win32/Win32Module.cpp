#include "gui/win32/Win32Module.h"

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  // The module that holds this very function, without taking a reference on it.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}
