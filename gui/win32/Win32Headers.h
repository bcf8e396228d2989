#pragma once
// windows.h without its min and max macros (they break std::min and std::max), then GDI+.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// GDI+ needs IStream from objidl.h first.
#include <gdiplus.h>
#include <objidl.h>
