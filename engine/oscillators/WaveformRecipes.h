#pragma once
// The harmonic recipes of the 30 waveforms, kept as data: each waveform is one or more rules, a
// rule being a run of a loop variable and the harmonics (terms) placed at each of its values,
// each with a formula for the reciprocal of its amplitude. The walker adds them in recipe order
// (rules, then increasing loop value, then terms), which is the order the sums are made in.

#include <cstdint>
#include <functional>

class WaveformSet;

namespace WaveformRecipes {
// Receives one harmonic of a recipe: waveform 0..29, harmonic number (1..256; 256 is past the
// last that a set keeps) and the reciprocal of its amplitude before the taper.
using PartialVisitor = std::function<void(int32_t wave, int32_t harmonic, float reciprocal)>;
// Every harmonic of every waveform, in recipe order.
void forEach(const PartialVisitor& visit);
// Adds every harmonic of every waveform 0..29 to a set between its beginBuild and finishBuild.
void addAll(WaveformSet& set);
// The same for one waveform (0..29; others add nothing).
void add(WaveformSet& set, int32_t wave);
}  // namespace WaveformRecipes
