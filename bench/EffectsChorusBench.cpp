// Cost per sample of the instrument's chorus in each mode, on 512-sample chunks of a signal,
// wired as the plug-in wires it (its LFOs with their own tables and rates). The
// items-per-second figure is samples per second; its inverse is the cost per sample.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/EngineConstants.h"
#include "engine/effects/Chorus.h"

namespace {

void BM_Chorus(benchmark::State& state) {
  const int32_t mode = static_cast<int32_t>(state.range(0));
  ParamTable* table = nullptr;
  ParamTable* lfoTables[Chorus::kLfoCount] = {};
  Chorus chorus;
  chorus.buildTable(&table, 1);
  for (int32_t i = 0; i < Chorus::kLfoCount; ++i) chorus.lfo(i).buildTable(&lfoTables[i], 1);
  static float input[kBusSamples];
  static float left[kBusSamples];
  static float right[kBusSamples];
  for (int32_t i = 0; i < kBusSamples; ++i) input[i] = static_cast<float>(std::sin(i * 0.05) * 0.5);
  chorus.setSharedBus(0, input);
  chorus.noteOn(0, NoteEvent{60, 100}, false, false);
  chorus.setSampleRate(44100.0f);
  for (int32_t i = 0; i < Chorus::kLfoCount; ++i) chorus.lfo(i).setSampleRate(44100.0f);
  chorus.setValue(0, Chorus::kMode, mode);
  chorus.resume();
  chorus.setInstrumentBus(0, 0, left);
  chorus.setInstrumentBus(0, 1, right);
  for (auto _ : state) {
    chorus.processWithTail(true, kBusSamples);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBusSamples);
  state.SetLabel(mode == 0 ? "two taps" : "four taps");
}

BENCHMARK(BM_Chorus)->Arg(0)->Arg(1);

}  // namespace
