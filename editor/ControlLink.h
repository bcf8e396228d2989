#pragma once
// The binding of one tag to its host parameter and to the control that shows it; it is the
// listener of that control and turns the user's changes into the plug-in's calls:
//   kind 6 (grid), 8 (list menu), 10 (numeric display): an automated set of the value;
//   kind 10 and 13 (generic): a step flag of the control becomes one stepParameter step;
//   kind 13: a button's text becomes setParameterText, any other value an automated set.
// A link whose parameter index is -1 shows "- - -".
//
// User-interface thread.

#include <cstdint>

#include "gui/CControlListener.h"
#include "modules/ParamInfo.h"

class EditorBase;
class MultiValueControl;
class PageContainer;
class ParamMenu;
class PluginBase;

enum LinkKind : int32_t {
  kUnusedLink = 0,
  kPlainLink = 1,
  kGridLink = 6,
  kListMenuLink = 8,
  kNumericLink = 10,
  kGenericLink = 13,
};

class ControlLink : public CControlListener {
 public:
  static constexpr const char* kNoParameterText = "- - -";
  static constexpr int32_t kDisplayLength = 320;

  ~ControlLink() override = default;

  // A link for the tag's parameter (kind 1), its definition read from the plug-in.
  void init(int32_t tag, EditorBase* editor, PluginBase* plugin, PageContainer* page);
  // Binds the main control with `kind` (6, 10 or 13); it is then shown and added to the page.
  void bind(LinkKind kind, MultiValueControl* control, EditorBase* editor, PluginBase* plugin,
            PageContainer* page);
  // Binds a list menu (kind 8): filled with the parameter's items, shown, added to the page.
  void bindMenu(ParamMenu* menu);
  // The control's default, what it shows, and the page adding it.
  void attachControl(MultiValueControl* control);
  void updateDisplay(float value);
  void sendValue(float value);
  void fillMenu();
  void refresh();
  // Forgets the controls (they go with their page); kind and parameter stay.
  void detachControls();

  void valueChanged(CDrawContext* context, CControl* control) override;

  int32_t paramIndex() const { return paramIndex_; }
  LinkKind kind() const { return kind_; }
  bool inUse() const { return kind_ != kUnusedLink; }
  const ParamInfo& info() const { return info_; }
  MultiValueControl* control() const { return control_; }
  ParamMenu* menu() const { return menu_; }

 private:
  int32_t paramIndex_ = -1;
  LinkKind kind_ = kUnusedLink;
  ParamInfo info_;
  ParamMenu* menu_ = nullptr;
  MultiValueControl* control_ = nullptr;
  PageContainer* container_ = nullptr;
  EditorBase* editor_ = nullptr;
  PluginBase* plugin_ = nullptr;
};
