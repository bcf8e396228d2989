#pragma once
// The voice filter on its own: its own table, streams and buses, driven with test signals as the
// voice drives it (streams written per control step, the filter bus cleared before each chunk),
// and the measurements the filter tests take of the rendered audio.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/filter/VoiceFilter.h"

class FilterRig {
 public:
  explicit FilterRig(float rate = 44100.0f, int32_t note = 60) : rate_(rate) {
    filter.buildTable(&table_, 1);
    filter.setSources(cutoff, resonance, amplitude, spare);
    filter.setSharedBus(0, input);
    filter.setInstrumentBus(0, 0, output);
    filter.setSampleRate(rate);
    filter.noteOn(0, NoteEvent{note, 100}, false, false);
    setStreams(1.0f, 0.0f, 1.0f);
  }

  void set(int32_t index, int32_t value) { filter.setValue(0, index, value); }

  // Every entry of the three streams.
  void setStreams(float normalizedCutoff, float resonanceValue, float amplitudeValue) {
    std::fill(std::begin(cutoff), std::end(cutoff), normalizedCutoff);
    std::fill(std::begin(resonance), std::end(resonance), resonanceValue);
    std::fill(std::begin(amplitude), std::end(amplitude), amplitudeValue);
  }

  // The signal through the filter in chunks of `chunk` samples, each into a cleared bus;
  // `perChunk` (if any) runs before each chunk, e.g. to rewrite the streams.
  template <typename BeforeChunk>
  std::vector<float> run(const std::vector<float>& signal, int32_t chunk, BeforeChunk perChunk) {
    std::vector<float> out;
    out.reserve(signal.size());
    for (size_t done = 0; done < signal.size(); done += static_cast<size_t>(chunk)) {
      const int32_t n = static_cast<int32_t>(std::min<size_t>(chunk, signal.size() - done));
      perChunk();
      std::copy(signal.begin() + done, signal.begin() + done + n, input);
      std::fill(std::begin(output), std::end(output), 0.0f);
      filter.process(n);
      out.insert(out.end(), output, output + n);
    }
    return out;
  }
  std::vector<float> run(const std::vector<float>& signal, int32_t chunk = kMaxChunkSamples) {
    return run(signal, chunk, [] {});
  }

  std::vector<float> sine(double hz, double level, size_t samples) const {
    std::vector<float> x(samples);
    for (size_t i = 0; i < samples; ++i)
      x[i] = static_cast<float>(level * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate_));
    return x;
  }
  static std::vector<float> impulse(float level, size_t samples) {
    std::vector<float> x(samples, 0.0f);
    x[0] = level;
    return x;
  }
  static std::vector<float> noise(float level, size_t samples, uint32_t seed = 7) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-level, level);
    std::vector<float> x(samples);
    for (float& v : x) v = uniform(generator);
    return x;
  }

  // Steady-state gain for a sine at hz: the component's amplitude over the last quarter of a
  // one-second render, divided by the input level. The level is small so that no state limit
  // is reached even at full resonance: this measures the linear filter.
  double gainAt(double hz, double seconds = 1.0) {
    constexpr double kLevel = 0.001;
    const size_t samples = static_cast<size_t>(seconds * rate_);
    const std::vector<float> y = run(sine(hz, kLevel, samples));
    const size_t from = samples - samples / 4;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < samples; ++i) {
      const double phase = 2.0 * M_PI * hz * static_cast<double>(i) / rate_;
      re += y[i] * std::cos(phase);
      im += y[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(samples - from) / kLevel;
  }

  // Frequency at which the filter rings after a click, from its zero crossings: the frequency
  // of the stage's poles.
  double ringingHz(size_t samples = 16384) {
    const std::vector<float> y = run(impulse(0.001f, samples));
    double first = -1.0, last = -1.0;
    int32_t crossings = 0;
    for (size_t i = 1; i < y.size(); ++i) {
      if (y[i - 1] < 0.0f && y[i] >= 0.0f) {
        const double at = static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
      }
    }
    return crossings > 1 ? (crossings - 1) * rate_ / (last - first) : 0.0;
  }

  float rate() const { return rate_; }

  VoiceFilter filter;
  float cutoff[kStreamEntries] = {};
  float resonance[kStreamEntries] = {};
  float amplitude[kStreamEntries] = {};
  float spare[kStreamEntries] = {};
  float input[kBusSamples] = {};
  float output[kBusSamples] = {};

 private:
  ParamTable* table_ = nullptr;  // owned by the filter, which created it
  float rate_;
};

// Where a state-variable stage of the filter rings for a normalized cutoff c at a rate:
// g = 2^(10 c - 10) x min(1, 44100 / rate), f = (2 - g) g, and the poles sit at
// rate / pi x asin(f / 2) (light damping moves them by far less than the tests' tolerance).
inline double stageHz(double normalizedCutoff, double rate) {
  const double g = std::exp2(10.0 * normalizedCutoff - 10.0) * std::min(1.0, 44100.0 / rate);
  const double f = (2.0 - g) * g;
  return rate / M_PI * std::asin(f / 2.0);
}

// Normalized cutoff of a "Cutoff" in Hz: 1 + log2(Hz / 20000) / 8.
inline double normalizedCutoffOf(double hz) {
  return 1.0 + std::log2(hz / 20000.0) / 8.0;
}
