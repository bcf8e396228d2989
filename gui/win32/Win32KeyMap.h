#pragma once
// A key message of Windows as the editor's key handlers take it: the character for keys that
// type one (ASCII only), a VstVirtualKey for the others, and the modifier bits.

#include "gui/win32/Win32Headers.h"
#include "vst/AEffectX.h"

// virtualKey, flags: the WPARAM and LPARAM of WM_KEYDOWN or WM_KEYUP.
VstKeyCode vstKeyFromWindows(WPARAM virtualKey, LPARAM flags);
