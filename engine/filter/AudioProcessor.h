#pragma once
// Base of the audio-rate modules (the voice filter, the distortion, the instrument's chorus).
// `processWithTail` lets an effect keep running for `tailTime` seconds after its input stopped.
// Audio thread.

#include <cstdint>

#include "modules/ModuleBase.h"

class AudioProcessor : public ModuleBase {
 public:
  // Runs `process` while the input is active and for tailTime afterwards; answers whether it
  // processed (produced sound) in this call.
  virtual bool processWithTail(bool active, int32_t samples);
  // Processes n samples (1..512) from the module's input bus into its output bus.
  virtual void process(int32_t /*samples*/) {}
  // Seconds the module keeps running after its input stopped.
  virtual float tailTime() const { return 0.1f; }

  // *p += v (adds) or *p = v (replaces); either way p moves on by one sample.
  static void addSample(float** p, float v) { *(*p)++ += v; }
  static void putSample(float** p, float v) { *(*p)++ = v; }

  int32_t tailRemaining() const { return tailRemaining_; }

 protected:
  bool running_ = false;
  int32_t tailRemaining_ = 0;
};
