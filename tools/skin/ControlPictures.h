#pragma once
// The pictures of the controls: the knob film strip, the switch and indicator strips, the
// filter type grid and the menu backgrounds, each at its layout size.

#include <cstdint>

class SkinPainter;

// False when the id names no control picture.
bool drawControlPicture(SkinPainter& painter, int32_t id);
