/*
 * Precomputes each controller's glide towards its target for a chunk, so that publish merely
 * copies the values of a given step.
 */
#include "engine/voice/ControllerSmoothing.h"

#include <algorithm>
#include <iterator>

void ControllerSmoothing::reset(const float* values) {
  for (int32_t k = 0; k < kControllers; ++k) {
    targets_[k] = values[k];
    std::fill(std::begin(trajectory_[k]), std::end(trajectory_[k]), values[k]);
  }
}

void ControllerSmoothing::prepare(int32_t samples, float sampleRate, bool moving,
                                  const float* from) {
  // Rounds up, so 65 samples take 2 steps; the clamp keeps the trajectory index in bounds.
  steps_ = std::clamp((samples + kStepSamples - 1) / kStepSamples, 1, kMaxSteps);
  if (!moving) {
    for (int32_t k = 0; k < kControllers; ++k) trajectory_[k][steps_ - 1] = targets_[k];
    return;
  }
  const float c = std::clamp(1000.0f / sampleRate, 0.0001f, 0.25f);
  for (int32_t k = 0; k < kControllers; ++k) {
    float level = from[k];
    for (int32_t s = 0; s < steps_; ++s) {
      level = (1.0f - c) * level + c * targets_[k];
      trajectory_[k][s] = level;
    }
  }
}

void ControllerSmoothing::publish(int32_t step, float* values) const {
  if (step < 1) return;
  // Steps count from 1, so step 1 reads entry 0, and steps beyond the chunk repeat its last
  // values.
  step = std::min(step, steps_);
  for (int32_t k = 0; k < kControllers; ++k) values[k] = trajectory_[k][step - 1];
}
