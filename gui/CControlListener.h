#pragma once
// What a control tells when the user changed it.

#include <cstdint>

class CControl;
class CDrawContext;

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
  virtual int32_t controlModifierClicked(CDrawContext* /*context*/, CControl* /*control*/,
                                         int32_t /*buttons*/) {
    return 0;
  }
};
