#pragma once
// The system's one-line text for a Win32 error code (FormatMessage), without its final period.

#include <windows.h>

#include <string>

std::string systemErrorText(DWORD error);
