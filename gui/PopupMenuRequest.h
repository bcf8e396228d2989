#pragma once
// What an option menu asks the window for when it opens its pop-up list.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/CColor.h"
#include "gui/CRect.h"

struct PopupMenuRequest {
  std::vector<std::string> items;
  std::vector<bool> checked;  // one per item: drawn with a check mark (style 1024)
  int32_t current = -1;       // the entry shown highlighted when the list opens
  CRect anchor;               // the menu's rectangle, frame layout coordinates
  int32_t fontId = 3;
  CColor fontColour{255, 255, 255, 255};
};
