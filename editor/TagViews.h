#pragma once
// The views registered for one tag with addControl / addMenuControl (tags bound through a
// ControlLink keep their controls in the link instead). Borrowed: the page owns the controls.

#include <cstdint>

#include "editor/ViewType.h"

class MultiValueControl;
class PresetMenu;

struct TagViews {
  MultiValueControl* primary = nullptr;
  PresetMenu* secondary = nullptr;
  int32_t type = kPlainView;  // a ViewType
};
