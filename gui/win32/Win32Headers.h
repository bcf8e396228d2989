#pragma once
// windows.h without its min and max macros (they break std::min and std::max), then GDI+,
// which needs IStream and PROPID from the OLE headers first.

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on
