#pragma once
// The small readout beside the knob, spinner or numeric display under the pointer (or being
// dragged): the parameter's name and its display text as the host shows it (display and
// unit). It lies on the frame above the page, takes no mouse input, and goes when the pointer
// leaves the control or a button is released off it (the frame reports the view under the
// pointer, CFrame::HoverListener).
//
// User-interface thread.

#include <cstdint>
#include <string>

#include "gui/CFrame.h"
#include "gui/CView.h"

class PluginBase;

class ParameterReadout : public CView, public CFrame::HoverListener {
 public:
  static constexpr int32_t kWidth = 112;
  static constexpr int32_t kHeight = 28;
  static constexpr int32_t kGap = 4;  // between the control and the readout

  explicit ParameterReadout(PluginBase* plugin);

  // Knobs, value spinners and numeric displays have a readout.
  static bool hasReadout(const CView* view);

  void hoverChanged(CView* view) override;
  // A parameter changed: the readout follows when it shows that tag.
  void parameterChanged(int32_t tag);
  void hide();

  bool isShown() const { return shownTag_ >= 0; }
  int32_t shownTag() const { return shownTag_; }
  const std::string& nameText() const { return name_; }
  const std::string& valueText() const { return value_; }

  void draw(CDrawContext* context) override;

 private:
  void show(int32_t tag, const CRect& controlArea);
  void readTexts();
  // Marks the area the readout covers now for repainting.
  void invalidateShown();

  PluginBase* plugin_;
  int32_t shownTag_ = -1;
  std::string name_;
  std::string value_;
};
