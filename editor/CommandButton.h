#pragma once
// An invisible click area (the page picture shows the button): a press runs a plug-in command
// and nothing else, no edit bracket and no report. As a page area (view type 13, command 51)
// it makes the plug-in toggle the editor's page.
//
// User-interface thread.

#include <cstdint>

#include "editor/MultiValueControl.h"

class PluginBase;

class CommandButton : public MultiValueControl {
 public:
  CommandButton(const CRect& size, CControlListener* listener, int32_t tag, PluginBase* plugin,
                int32_t command, int32_t a, int32_t b);

  void draw(CDrawContext* context) override { MultiValueControl::draw(context); }
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

 private:
  PluginBase* plugin_;
  int32_t command_;
  int32_t a_;
  int32_t b_;
};
