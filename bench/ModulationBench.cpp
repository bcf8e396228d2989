// Cost of the modulation matrix in a voice: the route evaluation of one control step (restore
// from the snapshot, then the dynamic routes) with 0 to 4 dynamic routes, and the sorting of
// four routes into the lists at note-on. The counter "control_steps" / "builds" is a rate;
// "time_per_step" / "time_per_build" its inverse.
//
//   orbex_bench --benchmark_filter=Modulation

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/engine/EngineHarness.h"

namespace {

constexpr int32_t kStepsPerIteration = 4096;

struct Route {
  int32_t source;
  int32_t amount;  // x 10000
  int32_t destination;
};

// Four dynamic routes of the kinds a sound uses: both envelopes and LFO 1, multiplicative and
// additive, one of them on the depth of route 1.
const Route kDynamicRoutes[] = {
    {SynGloIns::kLfo1Source, 2000, SynGloIns::kCutoffFilter},
    {SynGloIns::kAmpEnvelopeSource, 5000, SynGloIns::kAmplitudeOsc1},
    {SynGloIns::kFilterEnvelopeSource, 1000, SynGloIns::kModulationDepth1},
    {SynGloIns::kLfo1Source, 208, SynGloIns::kPitchOsc2},
};

void setRoutes(EngineHarness& h, int32_t count) {
  for (int32_t i = 0; i < SynGloIns::kEvaluatedRoutes; ++i) {
    const bool used = i < count;
    h.setParam(h.synGlo(), SynGloIns::kModSource + i,
               used ? kDynamicRoutes[i].source : SynGloIns::kNoSource);
    h.setParam(h.synGlo(), SynGloIns::kModAmount + i, used ? kDynamicRoutes[i].amount : 0);
    h.setParam(h.synGlo(), SynGloIns::kModDestination + i,
               used ? kDynamicRoutes[i].destination : SynGloIns::kNoDestination);
  }
}

void ModulationRouteStep(benchmark::State& state) {
  EngineHarness h(44100.0f);
  setRoutes(h, static_cast<int32_t>(state.range(0)));
  h.noteOn(60, 100);
  h.render(kMaxChunkSamples);
  OrbexVoice& voice = h.voiceAt(h.soundingSlots().front());
  int32_t dynamicRoutes = 0;
  for (int32_t list : {VoiceBase::kDynamicMultiplicative, VoiceBase::kDynamicAdditive})
    for (const RouteEntry* r = voice.routeList(list); r->source; ++r) ++dynamicRoutes;
  if (dynamicRoutes != state.range(0)) state.SkipWithError("the routes were not built");
  for (auto _ : state) {
    for (int32_t step = 0; step < kStepsPerIteration; ++step) voice.stepRoutes();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(voice.destination(SynGloIns::kPitchOsc2));
  const double steps = static_cast<double>(state.iterations()) * kStepsPerIteration;
  state.counters["control_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  state.counters["time_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ModulationRouteStep)->DenseRange(0, 4)->ArgName("dynamic_routes");

void ModulationBuildRoutes(benchmark::State& state) {
  EngineHarness h(44100.0f);
  setRoutes(h, SynGloIns::kEvaluatedRoutes);
  h.noteOn(60, 100);
  h.render(kControlStepSamples);
  OrbexVoice& voice = h.voiceAt(h.soundingSlots().front());
  for (auto _ : state) {
    voice.buildRoutes(SynGloIns::kModSource, SynGloIns::kModDestination,
                      SynGloIns::kModulationDepth1, SynGloIns::kEvaluatedRoutes, 2);
    benchmark::ClobberMemory();
  }
  const double builds = static_cast<double>(state.iterations());
  state.counters["builds"] = benchmark::Counter(builds, benchmark::Counter::kIsRate);
  state.counters["time_per_build"] =
      benchmark::Counter(builds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ModulationBuildRoutes);

}  // namespace
