#pragma once
// The two page backgrounds: panels and titles of the sections, every control's label in its
// box (orbex_layout::labelBox), the knob scales by style, and the faces of the controls that
// draw nothing themselves (buttons, page switches, spinner arrows, display fields).

#include <string>

#include "editor/OrbexLayout.h"

class SkinPainter;

// Fails (with `problem` set) when a label does not fit its box.
bool drawPageBackground(SkinPainter& painter, orbex_layout::PageId page, std::string& problem);

// Label and title text sizes, in pixels.
constexpr double kLabelTextSize = 9.0;
constexpr double kTitleTextSize = 9.0;
