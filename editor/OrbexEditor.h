#pragma once
// The product's editor: the two skin pages (ids 1 and 25) with the areas that switch between
// them. The knob movement follows entry 90 ("Cir/Lin Knob Movement").
//
// User-interface thread, as EditorBase.

#include <cstdint>

#include "editor/EditorBase.h"

class OrbexEditor : public EditorBase {
 public:
  static constexpr int32_t kTagCount = 97;
  static constexpr int32_t kMainPageBitmap = 1;
  static constexpr int32_t kSecondPageBitmap = 25;
  static constexpr int32_t kKnobModeTag = 90;
  static constexpr CColor kTextColour{153, 184, 219, 255};

  explicit OrbexEditor(PluginBase* plugin);

 protected:
  void buildLayout() override;
};
