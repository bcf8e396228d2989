#pragma once
// Base of the per-voice oscillators: renders one copy normally, or several detuned copies
// (unison) into the same bus. A subclass renders one copy in renderCopy, at its base increment
// times `incrementFactor_`.
//
// Audio thread only.

#include <cstdint>

#include "modules/ModuleBase.h"

class OscillatorBase : public ModuleBase {
 public:
  static constexpr int32_t kMaxCopies = 5;

  OscillatorBase() = default;

  // Adds `samples` (1..512) samples of copy 0 into the output bus.
  virtual void render(int32_t samples);
  // Unison: adds copyCount() copies, each detuned by a factor 1 + spread x (its detune step),
  // into the output bus. `spread` is the voice's spread value ("Spread" in cents, 0..50, as the
  // voice scales it); with 50 the copies of three run at 1.055 and 0.9415 around the centre.
  virtual void renderSpread(int32_t samples, float spread);
  // Adds `samples` samples of copy `copy` (0..copyCount()-1) into the output bus.
  virtual void renderCopy(int32_t /*samples*/, int32_t /*copy*/) {}

  int32_t copyCount() const { return copies_; }
  // Detune step of the i-th copy rendered in unison (the copy number and its factor per unit of
  // spread); i = 0..4.
  struct SpreadStep {
    int32_t copy;
    float factorPerSpread;
  };
  static const SpreadStep kSpreadSteps[kMaxCopies];
  // The increment factor of unison step i (0..4) at `spread`.
  static float spreadFactor(int32_t i, float spread) {
    return 1.0f + spread * kSpreadSteps[i].factorPerSpread;
  }

 protected:
  int32_t copies_ = kMaxCopies;
  float incrementFactor_ = 1.0f;  // 1.0 outside unison rendering
};
