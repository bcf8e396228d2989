#include "engine/oscillators/OscillatorBase.h"

// Unison order: the centre copy first, then the copies above and below it.
const OscillatorBase::SpreadStep OscillatorBase::kSpreadSteps[kMaxCopies] = {
    {2, 0.0f}, {0, 0.0011f}, {1, -0.00117f}, {3, -0.00056f}, {4, 0.0006f},
};

void OscillatorBase::render(int32_t samples) {
  incrementFactor_ = 1.0f;
  renderCopy(samples, 0);
}

void OscillatorBase::renderSpread(int32_t samples, float spread) {
  for (int32_t i = 0; i < copies_ && i < kMaxCopies; ++i) {
    incrementFactor_ = spreadFactor(i, spread);
    renderCopy(samples, kSpreadSteps[i].copy);
  }
  incrementFactor_ = 1.0f;
}
