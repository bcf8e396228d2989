#pragma once
// The module (DLL or program) this code is linked into: window classes are registered on it.

#include "gui/win32/Win32Headers.h"

HINSTANCE thisModule();
