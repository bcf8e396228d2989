/*
 * Turns a mouse press, whatever its position or button, into one plug-in command with arguments
 * fixed at construction; without a plug-in it does nothing.
 */
#include "editor/CommandButton.h"

#include "plugin/PluginBase.h"

CommandButton::CommandButton(const CRect& size, CControlListener* listener, int32_t tag,
                             PluginBase* plugin, int32_t command, int32_t a, int32_t b)
    : MultiValueControl(size, listener, tag), plugin_(plugin), command_(command), a_(a), b_(b) {}

void CommandButton::mouse(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {
  if (plugin_) plugin_->command(command_, a_, b_, nullptr);
}
