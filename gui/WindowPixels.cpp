/*
 * Converts between layout and device pixels and collects the areas to repaint. Areas round outward
 * so that partly touched pixels are included, while points round down to the pixel that holds
 * them.
 */
#include "gui/WindowPixels.h"

#include <algorithm>
#include <cmath>

int32_t deviceLength(int32_t layout, double scale) {
  return std::max(1, static_cast<int32_t>(std::ceil(layout * scale)));
}

CRect layoutToDevice(const CRect& area, double scale, int32_t deviceWidth, int32_t deviceHeight) {
  // At scale 1.5 the span 1 to 3 is 1.5 to 4.5 and becomes 1 to 5.
  const CRect device(static_cast<int32_t>(std::floor(area.left * scale)),
                     static_cast<int32_t>(std::floor(area.top * scale)),
                     static_cast<int32_t>(std::ceil(area.right * scale)),
                     static_cast<int32_t>(std::ceil(area.bottom * scale)));
  return device.intersection(CRect(0, 0, deviceWidth, deviceHeight));
}

CPoint deviceToLayout(int x, int y, double scale) {
  // Floor, not a plain cast: at scale 2, x = -1 must give -1, while truncation would give 0, a
  // pixel inside the window.
  return CPoint(static_cast<int32_t>(std::floor(x / scale)),
                static_cast<int32_t>(std::floor(y / scale)));
}

CRect deviceToLayoutArea(const CRect& device, double scale) {
  return CRect(static_cast<int32_t>(std::floor(device.left / scale)),
               static_cast<int32_t>(std::floor(device.top / scale)),
               static_cast<int32_t>(std::ceil(device.right / scale)),
               static_cast<int32_t>(std::ceil(device.bottom / scale)));
}

void addInvalidArea(std::vector<CRect>& invalid, const CRect& area) {
  CRect merged = area;
  // Each merge restarts the scan, because the larger union may now overlap areas already passed,
  // and because erase invalidates the iterator. Every round removes one entry, so the loop ends.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = invalid.begin(); it != invalid.end(); ++it) {
      if (!it->intersects(merged)) continue;
      merged = merged.united(*it);
      invalid.erase(it);
      grew = true;
      break;
    }
  }
  invalid.push_back(merged);
}
