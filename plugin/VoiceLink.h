#pragma once
// What the plug-in object needs of one voice, through the same kind of seam as InstrumentLink.
// User-interface thread, while the audio cycle is blocked or not yet running.

#include <cstdint>

class VoiceLink {
 public:
  virtual ~VoiceLink() = default;
  virtual void setSampleRate(float rate) = 0;  // Hz
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // changed(instrument, -1) on every module of the voice.
  virtual void refreshModules(int32_t instrument) = 0;
};
