// Cost per sample of the voice filter, for each "Type " and for "OffOn" off: chunks of 512
// samples of noise at 44.1 kHz, with the cutoff and resonance streams moving at every control
// step as an envelope or LFO would move them; the bus is cleared before each chunk.
// "time_per_sample" is the inverse of the rate.
//
//   orbex_bench --benchmark_filter=Filter

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "engine/EngineConstants.h"
#include "engine/filter/VoiceFilter.h"

namespace {

void FilterType(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));  // 0: "OffOn" off
  ParamTable* table = nullptr;
  VoiceFilter filter;
  filter.buildTable(&table, 1);
  float cutoff[kStreamEntries], resonance[kStreamEntries], amplitude[kStreamEntries];
  float spare[kStreamEntries] = {};
  float input[kBusSamples], output[kBusSamples] = {};
  for (int32_t e = 0; e < kStreamEntries; ++e) {
    cutoff[e] = 0.3f + 0.6f * static_cast<float>(e) / kStreamEntries;
    resonance[e] = 0.9f - 0.5f * static_cast<float>(e) / kStreamEntries;
    amplitude[e] = 0.5f;
  }
  std::mt19937 generator(3);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (float& x : input) x = noise(generator);
  filter.setSources(cutoff, resonance, amplitude, spare);
  filter.setSharedBus(0, input);
  filter.setInstrumentBus(0, 0, output);
  filter.setSampleRate(44100.0f);
  filter.noteOn(0, NoteEvent{60, 100}, false, false);
  if (type == 0)
    filter.setValue(0, VoiceFilter::kOffOn, 0);
  else
    filter.setValue(0, VoiceFilter::kType, type);

  for (auto _ : state) {
    // The filter adds into its bus; clearing it, as the instrument does once per chunk, keeps
    // the sums from growing over millions of chunks.
    std::fill(std::begin(output), std::end(output), 0.0f);
    filter.process(kBusSamples);
    benchmark::DoNotOptimize(output);
    benchmark::ClobberMemory();
  }
  static const char* const kLabels[] = {"bypass", "LP12", "LP24", "HP12", "HP24",
                                        "BP12",   "BP24", "BR12", "BR24"};
  state.SetLabel(kLabels[type]);
  const double samples = static_cast<double>(state.iterations()) * kBusSamples;
  state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  state.counters["time_per_sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(FilterType)->DenseRange(0, 8);
