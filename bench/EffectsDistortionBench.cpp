// Cost per sample of the voice's distortion, each curve on a full 512-sample chunk of a
// full-scale signal, adding into a separate bus as in the voice. The items-per-second figure is
// samples per second; its inverse is the cost per sample.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/EngineConstants.h"
#include "engine/effects/Distortion.h"

namespace {

void BM_Distortion(benchmark::State& state) {
  const int32_t type = static_cast<int32_t>(state.range(0));
  ParamTable* table = nullptr;
  Distortion distortion;
  distortion.buildTable(&table, 1);
  static float input[kBusSamples];
  static float output[kBusSamples];
  for (int32_t i = 0; i < kBusSamples; ++i) input[i] = static_cast<float>(std::sin(i * 0.05) * 0.9);
  float strength[kStreamEntries];
  float level[kStreamEntries];
  for (int32_t i = 0; i < kStreamEntries; ++i) {
    strength[i] = 0.5f + 0.005f * static_cast<float>(i);
    level[i] = 0.8f;
  }
  distortion.setSharedBus(0, input);
  distortion.setInstrumentBus(0, 0, output);
  if (type == Distortion::kModula) distortion.setSources(strength, level);
  distortion.setSampleRate(44100.0f);
  distortion.noteOn(0, NoteEvent{60, 100}, false, false);
  distortion.setValue(0, Distortion::kType, type);
  distortion.setValue(0, Distortion::kIntense, 70);
  for (auto _ : state) {
    distortion.process(kBusSamples);
    benchmark::DoNotOptimize(output);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBusSamples);
  state.SetLabel(type == Distortion::kHard   ? "Hard"
                 : type == Distortion::kSoft ? "Soft"
                                             : "Modula (streams wired)");
}

BENCHMARK(BM_Distortion)->Arg(Distortion::kHard)->Arg(Distortion::kSoft)->Arg(Distortion::kModula);

}  // namespace
