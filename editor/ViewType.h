#pragma once
// What kind of view a tag shows (TagViews::type) and a control is (MultiValueControl::type).
// The mouse wheel is ignored by plain views; a page area's report toggles the page.

#include <cstdint>

enum ViewType : int32_t {
  kPlainView = 0,
  kKnobView = 2,
  kSwitchView = 4,
  kGridView = 6,
  kPresetMenuView = 9,
  kValueSpinnerView = 10,
  kNumericDisplayView = 11,
  kPageAreaView = 13,
};
