#pragma once
// The editor as the plug-in reaches it: the refreshes the host parameter layer asks for and
// the page toggle of command 51. The editor lives in a layer above the plug-in, so it
// implements this interface and announces itself with PluginBase::setParameterEditor while it
// exists (and withdraws with nullptr before it goes away). The plug-in does not own it.
//
// Tags are host parameter entries 0 .. table size - 1 (the instrument part of a host index is
// not included).

#include <cstdint>

class ParameterEditor {
 public:
  virtual ~ParameterEditor() = default;

  // Entry `tag` changed, or one it is linked to. Any thread: a host may automate from its audio
  // thread, so the editor only queues the tag there and refreshes in its idle call.
  virtual void onParameterChanged(int32_t tag) = 0;
  // Every control is to be refreshed at the next idle. Any thread.
  virtual void requestFullRefresh() = 0;
  // Shows the other page. User-interface thread.
  virtual void togglePage() = 0;
};
