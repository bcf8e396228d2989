#include "editor/OrbexEditor.h"

namespace {

// The page areas: a click shows the other page.
struct PageArea {
  int32_t page;
  int32_t tag;
  int32_t x, y, width, height;
};
constexpr PageArea kPageAreas[] = {
    {0, 62, 50, 236, 270, 30},  // main page: shows the second page
    {1, 89, 0, 0, 724, 90},     // second page: shows the main page
};

}  // namespace

OrbexEditor::OrbexEditor(PluginBase* plugin)
    : EditorBase(plugin, kTagCount, kMainPageBitmap, kSecondPageBitmap) {
  setTextColour(kTextColour);
  setKnobModeTag(kKnobModeTag);
}

void OrbexEditor::buildLayout() {
  for (const PageArea& area : kPageAreas)
    addPageArea(page(area.page), area.tag, area.x, area.y, area.width, area.height);
}
