#pragma once
// Sizes and units every part of the synth engine agrees on.
//
// Pitch inside a voice: 1.0 = 48 semitones (four octaves), 1/48 = one semitone.
// Time at the control rate: one control step is 8 samples; control-rate generators count steps.

#include <cstdint>

constexpr int32_t kControlStepSamples = 8;
// A block is rendered in chunks of at most this many samples; every per-chunk buffer has it.
constexpr int32_t kMaxChunkSamples = 512;
// Audio buses shared by the voices: one chunk of samples.
constexpr int32_t kBusSamples = kMaxChunkSamples;
// Parameter streams: one entry per control step of a chunk (64), plus slack.
constexpr int32_t kStreamEntries = 66;
// The count a control-rate generator publishes when it never needs to be called again.
constexpr int32_t kNeverCount = 0x7FFFFBFF;
constexpr float kPitchUnitsPerSemitone = 1.0f / 48.0f;

// Division that answers 1e9 instead of dividing by zero (also for a zero result of a difference).
inline float safeDivide(float numerator, float denominator) {
  return denominator == 0.0f ? 1.0e9f : numerator / denominator;
}

inline double safeDivide(double numerator, double denominator) {
  return denominator == 0.0 ? 1.0e9 : numerator / denominator;
}

// Control steps of a chunk of n samples (a partial step counts as a whole one).
constexpr int32_t controlStepsOf(int32_t samples) {
  return (samples + kControlStepSamples - 1) / kControlStepSamples;
}
