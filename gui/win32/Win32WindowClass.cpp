/*
 * Ties a window class's registration to the user count in its entry. Constructor and destructor
 * change that count under one mutex shared by all entries, so a first use and a last one on two
 * threads can't interleave.
 */
#include "gui/win32/Win32WindowClass.h"

#include <mutex>

#include "gui/win32/Win32Module.h"

namespace {

std::mutex registrations;

}  // namespace

Win32WindowClassUse::Win32WindowClassUse(Win32WindowClassEntry& entry) : entry_(entry) {
  std::lock_guard<std::mutex> lock(registrations);
  if (entry_.users == 0) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = entry_.procedure;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = entry_.name;
    // No background brush: the back buffer covers every pixel.
    if (!RegisterClassExW(&windowClass)) return;
  }
  ++entry_.users;
  registered_ = true;
}

Win32WindowClassUse::~Win32WindowClassUse() {
  // A failed registration left the count alone, so it must not be lowered here.
  if (!registered_) return;
  std::lock_guard<std::mutex> lock(registrations);
  if (--entry_.users == 0) UnregisterClassW(entry_.name, thisModule());
}
