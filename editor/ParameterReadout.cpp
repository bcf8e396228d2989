/*
 * Follows the pointer with a small text box for the control beneath it. The frame's hover reports
 * lead to show() or hide(), and parameterChanged() rereads the texts while the box is up. The
 * shown tag ties these paths together: it selects the texts, and a negative value means hidden.
 */
#include "editor/ParameterReadout.h"

#include <algorithm>

#include "editor/KnobControl.h"
#include "editor/NumericDisplay.h"
#include "editor/OrbexLayout.h"
#include "editor/ValueSpinner.h"
#include "gui/CDrawContext.h"
#include "plugin/PluginBase.h"

namespace {

constexpr CColor kReadoutFill{12, 14, 18, 235};
constexpr CColor kReadoutEdge{153, 184, 219, 255};
constexpr CColor kReadoutName{174, 184, 196, 255};
// Host parameter entries below this have names of their own; the editor's hidden ones are
// named by the layout.
constexpr int32_t kVisibleEntries = 60;
constexpr int32_t kHostTextBytes = 24;

}  // namespace

ParameterReadout::ParameterReadout(PluginBase* plugin) : CView(CRect()), plugin_(plugin) {
  setMouseEnabled(false);
}

// A null view fails all three casts, so hovering over nothing counts as having no readout and
// hides the box.
bool ParameterReadout::hasReadout(const CView* view) {
  return dynamic_cast<const KnobControl*>(view) || dynamic_cast<const ValueSpinner*>(view) ||
         dynamic_cast<const NumericDisplay*>(view);
}

void ParameterReadout::hoverChanged(CView* view) {
  if (view == this) return;
  if (!hasReadout(view)) {
    hide();
    return;
  }
  // The static cast relies on the hasReadout() test above, which lets through control classes
  // only.
  const auto* control = static_cast<const CControl*>(view);
  show(control->getTag(), control->frameRect());
}

void ParameterReadout::parameterChanged(int32_t tag) {
  if (tag != shownTag_) return;
  readTexts();
  setDirty();
}

void ParameterReadout::invalidateShown() {
  CFrame* frame = getFrame();
  if (frame && !size_.isEmpty()) frame->invalidate(size_);
}

void ParameterReadout::hide() {
  if (!isShown()) return;
  // The covered area is marked before the rectangle is emptied; afterwards its position would be
  // lost and the old picture would stay on the frame.
  invalidateShown();
  shownTag_ = -1;
  setViewSize(CRect());
}

// Right of the control when the frame has room, else left of it; centred on it vertically and
// kept inside the frame.
void ParameterReadout::show(int32_t tag, const CRect& controlArea) {
  CFrame* frame = getFrame();
  if (!frame) return;
  const CRect bounds = frame->getViewSize();
  int32_t left = controlArea.right + kGap;
  // With the frame's right edge at 600 and a control spanning 520 to 560, the right-hand place
  // would end at 564 + 112 = 676, so the box goes to 520 - 4 - 112 = 404.
  if (left + kWidth > bounds.right) left = controlArea.left - kGap - kWidth;
  // std::clamp needs its lower bound not above its upper one; the inner max ensures that when the
  // frame is narrower than the readout.
  left = std::clamp(left, bounds.left, std::max(bounds.left, bounds.right - kWidth));
  const int32_t centre = (controlArea.top + controlArea.bottom) / 2;
  const int32_t top =
      std::clamp(centre - kHeight / 2, bounds.top, std::max(bounds.top, bounds.bottom - kHeight));
  // Marks the previous place while size_ still holds it. The new tag must then be stored before
  // readTexts(), which reads it.
  invalidateShown();
  shownTag_ = tag;
  setViewSize(CRect::fromSize(left, top, kWidth, kHeight));
  readTexts();
  setDirty();
}

void ParameterReadout::readTexts() {
  // Both texts are cleared first, so a missing plug-in or an unknown layout row leaves no text
  // from the previous control.
  name_.clear();
  value_.clear();
  if (!plugin_ || shownTag_ < 0) return;
  if (shownTag_ < kVisibleEntries) {
    char name[kHostTextBytes] = {};
    plugin_->getParameterName(shownTag_, name);
    name_ = name;
  } else if (const orbex_layout::LayoutRow* row = orbex_layout::findRow(shownTag_)) {
    name_ = row->parameterName ? row->parameterName : "";
  }
  char display[kMaxTextLength + 1] = {};
  plugin_->getParameterDisplay(shownTag_, display, sizeof display);
  char unit[kHostTextBytes] = {};
  plugin_->getParameterLabel(shownTag_, unit);
  value_ = display;
  // The separating blank is added only with a unit, so a parameter without one shows no trailing
  // space.
  if (unit[0]) value_ += std::string(" ") + unit;
}

void ParameterReadout::draw(CDrawContext* context) {
  if (!isShown()) return;
  const CRect area = size_;
  context->setFillColor(kReadoutFill);
  context->fillRect(area);
  context->setFrameColor(kReadoutEdge);
  context->drawRect(area);
  CRect nameRow = CRect::fromSize(area.left + 5, area.top + 2, area.width() - 10, 12);
  CRect valueRow = CRect::fromSize(area.left + 5, area.top + 14, area.width() - 10, 13);
  context->setFont(kFontSmall);
  context->setFontColor(kReadoutName);
  context->drawString(name_.c_str(), nameRow, false, kLeftText);
  context->setFont(kFontNormal);
  context->setFontColor(kWhiteCColor);
  context->drawString(value_.c_str(), valueRow, false, kLeftText);
  setDirty(false);
}
