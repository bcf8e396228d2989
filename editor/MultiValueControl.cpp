/*
 * Runs the mouse and wheel gestures and keeps four numbers apart in each entry: value is what is
 * shown, oldValue what was last drawn, pending what the gesture asks for, sent what the listener
 * has already taken. A gesture changes pending and calls report; the listener can then fetch it
 * with getValue or takeChangedEntry, both of which mark it sent. The shown value changes
 * separately, through setValue or setEntryValue, which ask for a redraw when it differs from the
 * one last drawn.
 */
#include "editor/MultiValueControl.h"

#include <algorithm>

#include "gui/CControlListener.h"
#include "gui/CFrame.h"
#include "gui/MouseButtons.h"

namespace {
float clampUnit(float value) {
  return std::clamp(value, 0.0f, 1.0f);
}
}  // namespace

MultiValueControl::MultiValueControl(const CRect& size, CControlListener* listener, int32_t tag,
                                     CBitmap* background, int32_t entryCount)
    : CControl(size, listener, tag, background), entries_(std::max(entryCount, 1)) {
  entries_[0].tag = tag;
  dirty_ = true;
}

void MultiValueControl::draw(CDrawContext* /*context*/) {
  for (ValueEntry& e : entries_) e.oldValue = e.value;
  dirty_ = false;
}

void MultiValueControl::update(CDrawContext* context) {
  if (isDirty()) draw(context);
}

// Stores the number as given; setEntryValue, in contrast, clamps to 0..1.
void MultiValueControl::setValue(float value) {
  entry0().value = value;
  if (value != entry0().oldValue) setDirty();
}

float MultiValueControl::getValue() {
  entry0().sent = entry0().pending;
  return entry0().pending;
}

void MultiValueControl::setDefaultValue(float value) {
  entry0().defaultValue = clampUnit(value);
}

void MultiValueControl::setTag(int32_t tag) {
  CControl::setTag(tag);
  entry0().tag = tag;
}

void MultiValueControl::setEntryValue(int32_t tag, float value) {
  for (ValueEntry& e : entries_) {
    if (e.tag != tag) continue;
    e.value = clampUnit(value);
    if (e.value != e.oldValue) setDirty();
    return;
  }
}

// Hands out one entry per call, so a caller repeats it until it returns false to collect several
// changes.
bool MultiValueControl::takeChangedEntry(int32_t& tag, float& value) {
  for (ValueEntry& e : entries_) {
    if (e.pending == e.sent) continue;
    tag = e.tag;
    value = e.pending;
    e.sent = e.pending;
    return true;
  }
  return false;
}

void MultiValueControl::setEntryTag(int32_t index, int32_t tag) {
  if (index >= 0 && index < entryCount()) entries_[index].tag = tag;
}

void MultiValueControl::setEntryDefault(int32_t tag, float value) {
  for (ValueEntry& e : entries_) {
    if (e.tag != tag) continue;
    e.defaultValue = clampUnit(value);
    return;
  }
}

float MultiValueControl::valueFromPoint(const CPoint& /*point*/) {
  return 0.0f;
}

bool MultiValueControl::clickAction(const CPoint& /*point*/) {
  return false;
}

void MultiValueControl::setText(const char* text) {
  // Text is kept just for controls that show it or are buttons. Null counts as empty, and an
  // unchanged text causes no redraw.
  if (!(showsText_ || button_)) return;
  const char* shown = text ? text : "";
  if (text_ == shown) return;
  text_ = shown;
  setDirty();
}

void MultiValueControl::report(CDrawContext* context) {
  if (CControlListener* listener = getListener()) listener->valueChanged(context, this);
}

bool MultiValueControl::anyButton(int32_t buttons) const {
  return (buttons & (kLButton | kRButton)) != 0;
}

// Returns at once, with the buttons it was given, when no step is flagged.
int32_t MultiValueControl::waitWhileStepping(CDrawContext* context, int32_t buttons) {
  CFrame* frame = getFrame();
  for (int32_t k = 0; k < kStepWaits && (stepUp_ || stepDown_) && anyButton(buttons); ++k) {
    if (frame) frame->wait(kStepWaitMilliseconds);
    buttons = context->getMouseButtons();
  }
  return buttons;
}

// `buttons` are those of the press; the loops read them again from the context.
void MultiValueControl::mouse(CDrawContext* context, CPoint& /*where*/, int32_t buttons) {
  // The gesture loops wait and run idle work before they return; a press arriving meanwhile is
  // dropped instead of starting a second gesture on the same state.
  if (busy_) return;
  busy_ = true;

  CPoint point;
  getMousePosition(context, point);
  startPoint_ = point;
  // Pending and sent both start at the shown value, so a drag that yields the same value reports
  // nothing.
  entry0().pending = entry0().value;
  entry0().sent = entry0().pending;
  startValue_ = entry0().pending;
  // stepWhileHeld and onWheel leave their flags set, so they are cleared before each gesture.
  stepDown_ = stepUp_ = false;

  if (!button_) beginEdit();
  if (button_) {
    if (clickAction(point)) report(context);
  } else if (buttons & kControl) {
    entry0().pending = entry0().defaultValue;
    report(context);
  } else if (buttons & kAlt) {
    stepWhileHeld(context, point, buttons);
  } else {
    followPointer(context, point, buttons);
  }
  if (!button_) endEdit();

  busy_ = false;
}

// The direction comes from where the press was; holding keeps stepping that way.
void MultiValueControl::stepWhileHeld(CDrawContext* context, CPoint& point, int32_t buttons) {
  CFrame* frame = getFrame();
  while (anyButton(buttons)) {
    stepUp_ = point.y < (size_.top + size_.bottom) / 2;
    stepDown_ = !stepUp_;
    // Pending is untouched by a step; the listener finds the direction in stepUp() and stepDown().
    report(context);
    // Five waits of 40 ms space the steps about 200 ms apart, and checking the buttons before each
    // wait ends the hold early on release.
    for (int32_t k = 0; k < kStepWaits; ++k) {
      buttons = context->getMouseButtons();
      if (!anyButton(buttons)) break;
      if (frame) frame->wait(kStepWaitMilliseconds);
      doIdleStuff();
    }
  }
}

void MultiValueControl::followPointer(CDrawContext* context, CPoint& point, int32_t buttons) {
  while (anyButton(buttons)) {
    // Evaluated before any movement, so a plain click already sets the value. The clamp lets
    // valueFromPoint return numbers outside 0..1.
    entry0().pending = clampUnit(valueFromPoint(point));
    // If the listener does not take the value, sent stays behind and the report repeats on each
    // turn.
    if (entry0().pending != entry0().sent || stepUp_ || stepDown_) report(context);
    doIdleStuff();
    buttons = waitWhileStepping(context, buttons);
    // Read again because waitWhileStepping returns the old state when no step is flagged, and the
    // release would go unnoticed.
    buttons = context->getMouseButtons();
    getMousePosition(context, point);
  }
}

bool MultiValueControl::onWheel(CDrawContext* context, const CPoint& /*where*/, float distance) {
  // A plain view consumes the wheel without reporting.
  if (type_ == kPlainView) return true;
  stepUp_ = distance > 0.0f;
  stepDown_ = distance < 0.0f;
  // The step is an automated change like a drag, so the host sees it inside an edit bracket.
  const bool bracket = type_ != kPageAreaView;
  if (bracket) beginEdit();
  report(context);
  if (bracket) endEdit();
  doIdleStuff();
  return true;
}
