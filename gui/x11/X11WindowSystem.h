#pragma once
// The native window system on Linux: X11 child windows of the host's parent window.

#include "gui/WindowSystem.h"

WindowSystem& x11WindowSystem();
