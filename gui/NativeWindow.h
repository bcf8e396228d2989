#pragma once
// The system's own frame window, defined once per backend (x11/: X11Window, win32/:
// Win32Window); WindowSystem::native() makes its windows through it.
//
// User-interface thread.

#include <cstdint>
#include <memory>

class CFrame;
class PlatformWindow;

// parent: the host's window (X11 window id as a pointer, or the HWND). width, height: layout
// pixels.
std::unique_ptr<PlatformWindow> createNativeWindow(CFrame& frame, void* parent, int32_t width,
                                                   int32_t height, double scale);
