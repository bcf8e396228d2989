/*
 * Rebuilds a menu from a borrowed preset list, replacing the old entries on each refill and then
 * marking the current one.
 */
#include "editor/PresetMenu.h"

#include "modules/PresetFileList.h"

PresetMenu::PresetMenu(const CRect& size, CControlListener* listener, int32_t tag,
                       CBitmap* background, const PresetFileList* list)
    : COptionMenu(size, listener, tag, background, nullptr, kCheckStyle), list_(list) {}

void PresetMenu::refill(int32_t current) {
  removeAllEntry();
  // A missing list counts as empty and so gets the placeholder entry too.
  const int32_t count = list_ ? list_->count() : 0;
  if (count == 0) {
    addEntry(kEmptyListText);
  } else if (current < count) {
    for (int32_t k = 0; k < count; ++k) {
      const char* name = list_->name(k);
      addEntry(name && name[0] ? name : kUnknownName);
    }
  }
  setCurrent(current);
  checkEntryAlone(current);
  setDirty();
}
