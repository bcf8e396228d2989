#pragma once
// Base of the control-rate generators of a voice (envelopes, LFOs, glide). A generator does not
// compute samples: it publishes a value, an increment the owner adds at every control step
// (8 samples) and a count of steps after which the owner must call `nextSegment`. The three
// outputs belong to the owner and are wired once with `setOutputs`; every operation of a
// generator does nothing until they are.
//
// The module's sample rate is the control rate: the host's rate divided by 8.

#include <cstdint>

#include "engine/EngineConstants.h"
#include "modules/ModuleBase.h"

class ControlSource : public ModuleBase {
 public:
  // The base operation with rate / 8, so the generator counts time in control steps.
  void setSampleRate(float rate) override;
  // Stores the owner's value, increment and count (ignored unless all three are given) and
  // publishes value 0, increment 0, count kNeverCount.
  virtual void setOutputs(float* value, float* increment, int32_t* count);
  // Audio thread: the published count has run out (reached 0 or less).
  virtual void nextSegment() {}

  bool isWired() const { return wired_; }
  // True when the generator has ended (for the amplitude envelope: the voice may be freed).
  bool isIdle() const { return idle_; }
  // Speed modulation (LFO): +1 four times faster, -1 four times slower.
  float speedModulation() const { return speedModulation_; }
  void setSpeedModulation(float modulation) { speedModulation_ = modulation; }
  int32_t stage() const { return stage_; }
  float controlRate() const { return sampleRate_; }

 protected:
  float* valueOut_ = nullptr;
  float* incrementOut_ = nullptr;
  int32_t* countOut_ = nullptr;
  bool wired_ = false;
  bool idle_ = true;
  float speedModulation_ = 0.0f;
  float keyTimeFactor_ = 1.0f;       // time scaling from the key
  float velocityTimeFactor_ = 1.0f;  // time scaling from the velocity
  int32_t stage_ = 0;
  float stageTarget_ = 0.0f;  // the level the current stage heads for
};
