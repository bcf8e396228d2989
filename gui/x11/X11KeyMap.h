#pragma once
// A key event of the X server as the editor's key handlers take it: the character for keys
// that type one (ASCII only), a VstVirtualKey for the others, and the modifier bits.

#include <X11/Xlib.h>

#include "vst/AEffectX.h"

VstKeyCode vstKeyFromX(XKeyEvent& event);
