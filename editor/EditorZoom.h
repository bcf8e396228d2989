#pragma once
// The editor's zoom: 100 %, 150 % or 200 % of the skin's size, kept in the settings store so
// the next editor (in any instance) opens at the zoom last chosen.
//
// User-interface thread (the store is a file).

#include <cstdint>

namespace editor_zoom {

constexpr const char* kRegistryName = "OrbexEditorZoom";  // a number: the percentage
constexpr int32_t kChoiceCount = 3;
constexpr int32_t kPercents[kChoiceCount] = {100, 150, 200};
constexpr const char* kMenuItems[kChoiceCount] = {"100 %", "150 %", "200 %"};
constexpr int32_t kDefaultPercent = 100;

// The index of a percentage among the choices; -1 for any other number.
int32_t choiceOf(int32_t percent);
// The stored percentage; 100 when it is missing or not one of the choices.
int32_t loadPercent();
void savePercent(int32_t percent);
inline double scaleOf(int32_t percent) {
  return percent / 100.0;
}

}  // namespace editor_zoom
