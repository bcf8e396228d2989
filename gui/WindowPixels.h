#pragma once
// The geometry every system window of the frame shares: its device size from the layout size and
// scale, the mapping between layout and device pixels, and the list of areas waiting for paint.
//
// User-interface thread.

#include <cstdint>
#include <vector>

#include "gui/CPoint.h"
#include "gui/CRect.h"

// Device pixels covering `layout` layout pixels at `scale`; never below one.
int32_t deviceLength(int32_t layout, double scale);

// The device pixels an area of layout pixels touches, within the window's device size.
CRect layoutToDevice(const CRect& area, double scale, int32_t deviceWidth, int32_t deviceHeight);

// The layout pixel holding device pixel (x, y).
CPoint deviceToLayout(int x, int y, double scale);

// The layout pixels a device area touches.
CRect deviceToLayoutArea(const CRect& device, double scale);

// Adds an area to those waiting for paint; overlapping areas are merged into their union, so
// each pixel is painted once.
void addInvalidArea(std::vector<CRect>& invalid, const CRect& area);
