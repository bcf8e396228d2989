/*
 * Matches a zoom percentage to its menu index and keeps the chosen one in the settings store.
 * Loading and saving both check choiceOf, so a number outside kPercents is neither returned nor
 * written.
 */
#include "editor/EditorZoom.h"

#include "settings/RegistryStore.h"

namespace editor_zoom {

int32_t choiceOf(int32_t percent) {
  for (int32_t k = 0; k < kChoiceCount; ++k) {
    if (kPercents[k] == percent) return k;
  }
  return -1;
}

int32_t loadPercent() {
  int32_t percent = 0;
  if (!RegistryStore().readNumber(kRegistryName, percent) || choiceOf(percent) < 0)
    return kDefaultPercent;
  return percent;
}

void savePercent(int32_t percent) {
  if (choiceOf(percent) >= 0) RegistryStore().writeNumber(kRegistryName, percent);
}

}  // namespace editor_zoom
