#pragma once
// A view with a value 0..1, a default, a tag (the host parameter it stands for), a listener
// told of the user's changes, and an optional background picture.
//
// User-interface thread.

#include <cstdint>

#include "gui/CView.h"

class CBitmap;
class CControlListener;

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);

  virtual void setValue(float value) { value_ = value; }
  virtual float getValue() { return value_; }
  virtual void setDefaultValue(float value) { defaultValue_ = value; }
  virtual float getDefaultValue() { return defaultValue_; }
  virtual void setMin(float value) { min_ = value; }
  virtual float getMin() { return min_; }
  virtual void setMax(float value) { max_ = value; }
  virtual float getMax() { return max_; }
  virtual void setOldValue(float value) { oldValue_ = value; }
  virtual float getOldValue() { return oldValue_; }
  virtual void setTag(int32_t tag) { tag_ = tag; }
  int32_t getTag() const { return tag_; }

  CControlListener* getListener() const { return listener_; }
  void setListener(CControlListener* listener) { listener_ = listener; }
  CBitmap* getBackground() const { return background_; }
  // Remembers the new picture, forgets the old one.
  void setBackground(CBitmap* background);

  // The pointer now, in the control's parent coordinates (those of its rectangle).
  void getMousePosition(CDrawContext* context, CPoint& point);
  // Lets the toolkit read window events and redraw dirty views, inside a mouse loop.
  void doIdleStuff();
  // Opens and closes the host's edit bracket for the tag (through the frame's editor).
  void beginEdit();
  void endEdit();

 protected:
  ~CControl() override;

  float value_ = 0.0f;
  float defaultValue_ = 0.5f;
  float oldValue_ = 1.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
  int32_t tag_;
  CControlListener* listener_;
  CBitmap* background_ = nullptr;
};
