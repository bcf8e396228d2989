#pragma once
// The base of the editor's controls: a CControl with a list of tagged values (ValueEntry; every
// control of this product has one, entry 0, carrying the control's tag) and the shared mouse
// and wheel interaction:
//   - a press with Control resets entry 0 to its default and reports it;
//   - a press with Alt steps up (upper half) or down (lower half) while held, about every 200 ms;
//   - otherwise the value follows valueFromPoint while a button is held;
//   - a button (`button` set) runs clickAction instead and reports when it returns true.
// Each gesture except a button's click is bracketed by the host's beginEdit / endEdit for the
// control's tag. Values are normalized 0..1.
//
// User-interface thread, except setCircularMode (the knob mode may be pushed from any thread).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/ValueEntry.h"
#include "editor/ViewType.h"
#include "gui/CControl.h"

class MultiValueControl : public CControl {
 public:
  static constexpr uint32_t kStepWaitMilliseconds = 40;
  static constexpr int32_t kStepWaits = 5;

  MultiValueControl(const CRect& size, CControlListener* listener, int32_t tag,
                    CBitmap* background = nullptr, int32_t entryCount = 1);

  // ---- CControl ----
  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void update(CDrawContext* context) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  // Entry 0: setValue sets what is shown; getValue takes the pending value as sent.
  void setValue(float value) override;
  float getValue() override;
  // The range and old value belong to the entries here: these do nothing and read 0.
  void setMin(float) override {}
  float getMin() override { return 0.0f; }
  void setMax(float) override {}
  float getMax() override { return 0.0f; }
  void setOldValue(float) override {}
  float getOldValue() override { return 0.0f; }
  void setDefaultValue(float value) override;
  float getDefaultValue() override { return 0.0f; }
  void setTag(int32_t tag) override;

  // ---- Entries ----
  virtual void setEntryValue(int32_t tag, float value);
  // The first entry whose pending value was not reported yet: its tag and value, now sent.
  virtual bool takeChangedEntry(int32_t& tag, float& value);
  virtual void setCircularMode(bool circular) { circular_.store(circular); }
  virtual void setEntryTag(int32_t index, int32_t tag);
  virtual void setEntryDefault(int32_t tag, float value);
  // The value a pointer position (parent coordinates) stands for; the base gives 0.
  virtual float valueFromPoint(const CPoint& point);
  // A button's click; true when it produced something to report.
  virtual bool clickAction(const CPoint& point);
  // The control's text for the plug-in (a chosen path, a display text).
  virtual void getText(std::string& text) const { text = text_; }
  virtual void setText(const char* text);

  const ValueEntry& entry(int32_t index) const { return entries_[index]; }
  int32_t entryCount() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& text() const { return text_; }
  bool stepUp() const { return stepUp_; }
  bool stepDown() const { return stepDown_; }
  bool isButton() const { return button_; }
  bool isCircular() const { return circular_.load(); }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  void setButton(bool button) { button_ = button; }
  void setShowsText(bool showsText) { showsText_ = showsText; }

 protected:
  ValueEntry& entry0() { return entries_[0]; }
  void report(CDrawContext* context);
  bool anyButton(int32_t buttons) const;
  // Waits 40 ms through the frame up to five times while a step is asked and a button held.
  int32_t waitWhileStepping(CDrawContext* context, int32_t buttons);

  bool stepDown_ = false;
  bool stepUp_ = false;
  bool button_ = false;
  bool showsText_ = false;
  std::atomic<bool> circular_{true};
  float startValue_ = 0.0f;
  std::string text_;
  std::vector<ValueEntry> entries_;
  CPoint startPoint_;
  int32_t type_ = kPlainView;
  bool busy_ = false;

 private:
  void stepWhileHeld(CDrawContext* context, CPoint& point, int32_t buttons);
  void followPointer(CDrawContext* context, CPoint& point, int32_t buttons);
};
