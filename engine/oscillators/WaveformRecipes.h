#pragma once
// The harmonic recipes of the 30 waveforms, kept as data: each waveform is a list of rules, each
// rule a run of harmonics with a formula for the reciprocal of its amplitude. addWaveformRecipes
// walks them in order (rows, then increasing harmonic) and hands every harmonic to a sink.

#include <cstdint>

class WaveSource;

namespace WaveformRecipes {
// Calls sink.addPartial(wave, harmonic, reciprocalAmplitude, true) for every harmonic of every
// waveform 0..29, in recipe order.
void addAll(WaveSource& sink);
// The same for one waveform (0..29; others add nothing), for tests and benchmarks.
void add(WaveSource& sink, int32_t wave);
}  // namespace WaveformRecipes
