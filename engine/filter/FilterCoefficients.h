#pragma once
// Coefficients of the voice filter's state-variable stages for one control step (8 samples),
// from the cutoff and resonance stream entries.
//
//   cutoff      normalized: 1.0 = the "Cutoff" of 20 kHz, one octave = 1/8; clamped to 0..1
//               (NaN counts as 0)
//   resonance   0..1; 0.9 x resonance is clamped to 0..0.9 (NaN counts as 0)
//   rateScale   44100 / sample rate, within 0.1..1
//
// The frequency factor g follows about 2^(10 c - 10) x rateScale through a cubic for 2^(t/4),
// raised to the fourth power: from 0.00096266 at c = 0 to 0.98551 at c = 1 (at 44.1 kHz).
// A stage integrates with f = (2 - g) g, so its resonant frequency is
// rate / pi x asin(f / 2): about 7.35 kHz at c = 1 and 44.1 kHz.
//
// Any thread; no state.

#include <cmath>

struct FilterCoefficients {
  float g = 0.0f;             // frequency factor
  float k = 1.0f;             // damping of the first stage, (1 - r)^2
  double f = 0.0;             // integration factor, (2 - g) g
  double highpassGain = 1.0;  // 1 - f / 2, the input gain of the high-pass types

  static float frequencyFactor(float cutoff, float rateScale) {
    const double x = std::fmin(std::fmax(static_cast<double>(cutoff), 0.0), 1.0);
    const double t = 10.0 * x - 5.0;
    const double y =
        ((0.00082312050791077 * t + 0.0157739370387826) * t + 0.174502948013078) * t + 1.0;
    const double y2 = y * y;
    return static_cast<float>(y2 * y2 * 0.03125 * static_cast<double>(rateScale));
  }

  static float damping(float resonance) {
    const float r = std::fmin(std::fmax(0.9f * resonance, 0.0f), 0.9f);
    return 1.0f - (2.0f - r) * r;
  }

  static FilterCoefficients at(float cutoff, float resonance, float rateScale) {
    FilterCoefficients c;
    c.g = frequencyFactor(cutoff, rateScale);
    c.k = damping(resonance);
    c.f = (2.0 - static_cast<double>(c.g)) * static_cast<double>(c.g);
    c.highpassGain = 1.0 - 0.5 * c.f;
    return c;
  }
};
