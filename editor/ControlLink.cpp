/*
 * Connects one parameter to one control or menu, in both directions. Building starts with init,
 * which stores the parameter index and reads the definition; bind or bindMenu then shows the
 * current value and adds the view to the page. User changes enter through valueChanged and leave
 * through sendValue, while plug-in values reach the view through updateDisplay. Both directions
 * branch on kind_, and a plain link neither shows nor sends a value.
 */
#include "editor/ControlLink.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/MultiValueControl.h"
#include "editor/PageContainer.h"
#include "editor/ParamMenu.h"
#include "plugin/PluginBase.h"

void ControlLink::init(int32_t tag, EditorBase* editor, PluginBase* plugin, PageContainer* page) {
  paramIndex_ = tag;
  kind_ = kPlainLink;
  editor_ = editor;
  plugin_ = plugin;
  container_ = page;
  if (plugin_) plugin_->getParameterInfo(paramIndex_, info_);
}

void ControlLink::bind(LinkKind kind, MultiValueControl* control, EditorBase* editor,
                       PluginBase* plugin, PageContainer* page) {
  // The kind is set before attachControl, because updateDisplay picks the view by kind; the
  // parameter index stays as init left it, or -1.
  kind_ = kind;
  editor_ = editor;
  plugin_ = plugin;
  container_ = page;
  attachControl(control);
}

void ControlLink::bindMenu(ParamMenu* menu) {
  kind_ = kListMenuLink;
  menu_ = menu;
  fillMenu();
  updateDisplay(plugin_ && paramIndex_ >= 0 ? plugin_->getParameter(paramIndex_) : 0.0f);
  if (container_) container_->addView(menu);
}

void ControlLink::attachControl(MultiValueControl* control) {
  control_ = control;
  if (!control_) return;
  // The plug-in's normalized default is that of the definition read into info_.
  if (plugin_ && paramIndex_ >= 0)
    control_->setDefaultValue(plugin_->getParameterDefault(paramIndex_));
  updateDisplay(plugin_ && paramIndex_ >= 0 ? plugin_->getParameter(paramIndex_) : 0.0f);
  if (container_) container_->addView(control_);
}

void ControlLink::updateDisplay(float value) {
  char text[kDisplayLength] = {};
  if (paramIndex_ < 0 || !plugin_) {
    std::strcpy(text, kNoParameterText);
    value = 0.0f;
  } else {
    plugin_->getParameterDisplay(paramIndex_, text, kDisplayLength);
  }
  switch (kind_) {
    case kGridLink:
    case kNumericLink:
    case kGenericLink:
      if (!control_) return;
      control_->setValue(value);
      control_->setText(text);
      control_->setDirty();
      break;
    case kListMenuLink: {
      if (!menu_ || !plugin_ || paramIndex_ < 0) return;
      plugin_->getParameterInfo(paramIndex_, info_);
      // Menu entries count from 0 while values count from min: with min 1, value 3 checks entry 2.
      const int32_t index = plugin_->getParameterValue(paramIndex_) - info_.min;
      menu_->setCurrent(index);
      menu_->checkEntryAlone(index);
      menu_->setDirty();
      break;
    }
    default:
      break;
  }
}

void ControlLink::sendValue(float value) {
  if (!plugin_ || paramIndex_ < 0) return;
  // A step replaces the value: once a step flag is found, the call returns before any set.
  if ((kind_ == kNumericLink || kind_ == kGenericLink) && control_) {
    if (control_->stepUp()) {
      plugin_->stepParameter(paramIndex_, +1);
      return;
    }
    if (control_->stepDown()) {
      plugin_->stepParameter(paramIndex_, -1);
      return;
    }
  }
  value = std::clamp(value, 0.0f, 1.0f);
  switch (kind_) {
    case kGridLink:
    case kListMenuLink:
    case kNumericLink:
      plugin_->setParameterAutomated(paramIndex_, value);
      break;
    case kGenericLink:
      if (control_ && control_->isButton()) {
        std::string text;
        control_->getText(text);
        plugin_->setParameterText(paramIndex_, text.c_str());
      } else {
        plugin_->setParameterAutomated(paramIndex_, value);
      }
      break;
    default:
      break;
  }
}

// One item per value min..max, each `decimals` characters wide in the packed list text.
void ControlLink::fillMenu() {
  if (!menu_) return;
  menu_->removeAllEntry();
  const char* items = info_.listText;
  const int32_t width = info_.decimals;
  if (!items || width <= 0) return;
  const size_t length = std::strlen(items);
  // Positions past the end of the text give an empty entry, so entry k still stands for min + k.
  // With width 4, "Sin Saw " gives "Sin" and "Saw".
  for (int32_t k = 0; k <= info_.max - info_.min; ++k) {
    const size_t start = static_cast<size_t>(k) * static_cast<size_t>(width);
    std::string item = start < length
                           ? std::string(items + start, std::min<size_t>(width, length - start))
                           : std::string();
    // For an item of blanks alone, npos + 1 wraps to 0 and the whole item is erased.
    item.erase(item.find_last_not_of(' ') + 1);
    menu_->addEntry(item.c_str());
  }
}

void ControlLink::refresh() {
  // The definition is read first, since fillMenu takes its range, width and text from info_.
  if (plugin_ && paramIndex_ >= 0) plugin_->getParameterInfo(paramIndex_, info_);
  if (kind_ == kListMenuLink) fillMenu();
  updateDisplay(plugin_ && paramIndex_ >= 0 ? plugin_->getParameter(paramIndex_) : 0.0f);
}

void ControlLink::detachControls() {
  control_ = nullptr;
  menu_ = nullptr;
  container_ = nullptr;
}

void ControlLink::valueChanged(CDrawContext* /*context*/, CControl* control) {
  float value = control ? control->getValue() : 0.0f;
  if (kind_ == kListMenuLink && menu_) {
    const int32_t span = info_.max - info_.min;
    // Entry 3 of a range 0..4 becomes 0.75; a range of one value gives 0 instead of dividing by
    // zero.
    value = span > 0 ? static_cast<float>(menu_->getCurrent()) / static_cast<float>(span) : 0.0f;
  }
  sendValue(value);
  if (kind_ == kListMenuLink && menu_)
    menu_->setDirty();
  else if (control)
    control->setDirty();
}
