#pragma once
// The X11 window system: frames become child windows of the host's parent window.

#include "gui/WindowSystem.h"

WindowSystem& x11WindowSystem();
