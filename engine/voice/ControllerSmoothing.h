#pragma once
// The smoothing of an instrument's six smoothed controllers (channel aftertouch, pitch wheel,
// modulation wheel, breath, foot, expression): each follows its target with a one-pole step
// every 64 samples. The instrument computes a chunk's trajectory once, before the chunk's
// voices, and publishes values of it into the controller values the voices read; the voices
// only read them.
//
// Values are the controllers' own (0..1, the pitch wheel about -1..+1). Audio thread, except
// that the targets are also read for the host's view.

#include <cstdint>

#include "engine/EngineConstants.h"

class ControllerSmoothing {
 public:
  static constexpr int32_t kControllers = 6;
  static constexpr int32_t kStepSamples = 64;
  static constexpr int32_t kMaxSteps = kMaxChunkSamples / kStepSamples;

  // Every target and trajectory entry becomes `values` (kControllers of them).
  void reset(const float* values);
  void setTarget(int32_t controller, float value) { targets_[controller] = value; }
  float target(int32_t controller) const { return targets_[controller]; }

  // Once per chunk of `samples` (1..512): ceil(samples / 64) steps, from the values `from`
  // towards the targets by the factor clamp(1000 / rate, 0.0001, 0.25) each. When not `moving`
  // (the instrument is silent) only the last step is set, to the targets: the chunk ends there.
  void prepare(int32_t samples, float sampleRate, bool moving, const float* from);
  int32_t steps() const { return steps_; }
  // Writes the values after `step` steps of the chunk (at most steps()) into `values`; nothing
  // for a step below 1.
  void publish(int32_t step, float* values) const;

 private:
  float targets_[kControllers] = {};
  float trajectory_[kControllers][kMaxSteps] = {};
  int32_t steps_ = 1;
};
