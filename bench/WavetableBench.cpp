// Oscillator costs: building the waveform sets (part of every instantiation, since the plug-in
// builds them when it opens), one re-mix (a parameter change), and rendering per sample.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/oscillators/VoiceOscillator.h"
#include "engine/oscillators/WaveformRecipes.h"
#include "engine/oscillators/WaveformSet.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "modules/TuningSource.h"

namespace {

class EqualTuning : public TuningSource {
 public:
  float frequencyOfNote(float note) const override {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
  }
  int32_t notesPerOctave() const override { return 12; }
};

// Synthesizing all 30 waveforms in 25 bands for one rate (one inverse FFT per distinct table, on
// the threads the build takes by default), and the bytes the distinct tables take.
void BM_WavetableBuildWaveforms(benchmark::State& state) {
  const float rate = static_cast<float>(state.range(0));
  for (auto _ : state) {
    auto set = std::make_unique<WaveformSet>(rate);
    set->beginBuild();
    WaveformRecipes::addAll(*set);
    set->finishBuild();
    benchmark::DoNotOptimize(set->table(0, 0)[1]);
    state.counters["stored_bytes"] = static_cast<double>(set->storedBytes());
  }
}
BENCHMARK(BM_WavetableBuildWaveforms)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

// What opening costs the two oscillator modules: parameter tables, the waveform set (built, as
// no other instance holds one) and the first mix of each.
void BM_WavetableOpenPair(benchmark::State& state) {
  for (auto _ : state) {
    ParamTable* cell = nullptr;
    auto first = std::make_unique<WavetableOscillator>();
    auto second = std::make_unique<WavetableOscillator>();
    first->buildTable(&cell, 1);
    second->buildTable(&cell, 1);
    first->setSampleRate(44100.0f);
    second->setSampleRate(44100.0f);
    first->attach(true);
    second->attach(false);
    benchmark::DoNotOptimize(second->mixedTables().publishedBand(0)[1]);
    second.reset();
    first.reset();
  }
}
BENCHMARK(BM_WavetableOpenPair)->Unit(benchmark::kMillisecond);

// One parameter change: the 25 x 1024 multiply-adds of a re-mix and its publication.
void BM_WavetableRemix(benchmark::State& state) {
  ParamTable* cell = nullptr;
  WavetableOscillator osc;
  osc.buildTable(&cell, 1);
  osc.attach(true);
  int32_t balance = 0;
  for (auto _ : state) {
    osc.setValue(0, WavetableOscillator::kBalance, balance);
    balance = (balance + 7) % 101;
  }
}
BENCHMARK(BM_WavetableRemix)->Unit(benchmark::kMicrosecond);

// Rendering 512-sample chunks of one voice oscillator; items are output samples. Arg 0: one
// copy; 1: unison (three copies); 2: one copy with a moving pitch (band switches) and symmetry.
void BM_WavetableOscillatorRender(benchmark::State& state) {
  constexpr int kChunk = VoiceOscillator::kMaxChunkSamples;
  ParamTable* waveCell = nullptr;
  ParamTable* pitchCell = nullptr;
  WavetableOscillator wavetable;
  wavetable.buildTable(&waveCell, 1);
  wavetable.setSampleRate(44100.0f);
  wavetable.attach(true);
  VoiceOscillator osc;
  EqualTuning tuning;
  float amplitude[66], pitch[66], symmetry[66];
  float bus[kChunk] = {};
  std::fill(std::begin(amplitude), std::end(amplitude), 0.3f);
  std::fill(std::begin(pitch), std::end(pitch), 0.0f);
  std::fill(std::begin(symmetry), std::end(symmetry), 1.0f);
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2) {
    for (int step = 0; step < 66; ++step) {
      pitch[step] = 0.3f * std::sin(step * 0.2f);
      symmetry[step] = 1.0f + 0.5f * std::cos(step * 0.1f);
    }
  }
  osc.buildTable(&pitchCell, 1);
  osc.setTuning(&tuning);
  osc.setSampleRate(44100.0f);
  osc.setSources(&wavetable, amplitude, pitch, symmetry);
  osc.setInstrumentBus(0, 0, bus);
  osc.startNote(0, NoteEvent{57, 100}, false);
  for (auto _ : state) {
    if (mode == 1)
      osc.renderSpread(kChunk, 20.0f);
    else
      osc.render(kChunk);
    benchmark::DoNotOptimize(bus[kChunk - 1]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kChunk);
}
BENCHMARK(BM_WavetableOscillatorRender)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
