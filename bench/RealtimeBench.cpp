// Realtime factor of the whole synthesizer: the product plug-in in this process, driven through
// the binary interface as a host drives it (processReplacing in blocks of 512 frames, one
// thread), with held notes on every voice. Two sounds:
//   Default  LP12 filter, chorus on (the sound the plug-in opens with);
//   Heavy    the unison program: LP24 filter, unison "Spread" on (three copies of each
//            oscillator), LFO 1 routed to the cutoff through the first modulation route, chorus
//            mode 1 (four taps).
// Arguments: voices (1, 8, 24), sample rate (44100, 96000) and lane width (1 = each voice
// through its own chain, the reference; 4 = SSE2 lanes; 8 = AVX2 lanes, each forced for every
// chunk; 0 = automatic, the plug-in's default: the widest the CPU has, narrower for a few
// voices).
// Counters: realtime_factor = seconds of audio per second of CPU time (the bar for 24 voices
// of the default sound is 30); ns_per_voice_sample = CPU time per voice and output sample,
// chorus and the plug-in shell included.
//
//   orbex_bench --benchmark_filter=Realtime --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "engine/lanes/LaneWidth.h"
#include "host/lib/VstEventList.h"
#include "host/lib/VstPlugin.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kBlock = 512;

enum class Sound { kDefault, kHeavy };

// CPU time of the rendering thread alone, so other load on the machine stays out of the figures.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The filter type is set both where the host sets it ("Fil Type") and on the filter itself, so
// the sound does not depend on the plug-in's reaction to the first.
void setFilterType(OrbexPlugin& synth, int32_t synGloType, int32_t filterType) {
  synth.synGloIns().setValue(0, SynGloIns::kFilterType, synGloType);
  synth.orbexVoice(0).filter().setValue(0, VoiceFilter::kType, filterType);
}

void prepareSound(OrbexPlugin& synth, Sound sound) {
  SynGloIns& synGlo = synth.synGloIns();
  Chorus& chorus = synth.orbexInstrument().chorus();
  chorus.setValue(0, Chorus::kOffOn, 1);
  if (sound == Sound::kDefault) {
    setFilterType(synth, 0, VoiceFilter::kLp12);
    return;
  }
  setFilterType(synth, 1, VoiceFilter::kLp24);
  synGlo.setValue(0, SynGloIns::kSpread, 2000);  // 20 cents
  synGlo.setValue(0, SynGloIns::kModSource, SynGloIns::kLfo1Source);
  synGlo.setValue(0, SynGloIns::kModDestination, SynGloIns::kCutoffFilter);
  synGlo.setValue(0, SynGloIns::kModAmount, 5000);  // 0.5
  chorus.setValue(0, Chorus::kMode, 1);
}

void renderHeldNotes(benchmark::State& state, Sound sound) {
  const int32_t voices = static_cast<int32_t>(state.range(0));
  const float sampleRate = static_cast<float>(state.range(1));
  const int32_t laneWidth = static_cast<int32_t>(state.range(2));
  if (laneWidth != VoiceLanes::kAutomaticWidth && !lanes::laneWidthAvailable(laneWidth)) {
    state.SkipWithError("this CPU has no lanes of that width (8 needs AVX2 and FMA, 4 SSE2)");
    return;
  }
  testsupport::ScratchConfig config;
  testsupport::RigOptions options;
  options.sampleRate = sampleRate;
  options.blockSize = kBlock;
  testsupport::PluginRig rig(options);
  if (!rig.start()) {
    state.SkipWithError(rig.error().c_str());
    return;
  }
  VstPlugin& plugin = rig.plugin();
  OrbexPlugin& synth = *rig.object();
  prepareSound(synth, sound);
  synth.orbexInstrument().setLaneWidth(laneWidth);
  plugin.processReplacing(kBlock);  // the first cycle configures the outputs

  // Routes are built at note-on, so the sound is set before the notes start.
  VstEventList events(OrbexPlugin::kVoiceCount);
  for (int32_t v = 0; v < voices; ++v) events.noteOn(v * 4, 0, 36 + (v * 5) % 60, 100);
  plugin.processEvents(events);
  plugin.processReplacing(kBlock);
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    plugin.processReplacing(kBlock);
    benchmark::DoNotOptimize(plugin.output(0));
  }
  const double cpuSeconds = threadCpuSeconds() - cpuStart;
  if (synth.voicePool().activeCount() != voices) state.SkipWithError("voices stopped sounding");

  const double frames = static_cast<double>(state.iterations()) * kBlock;
  if (cpuSeconds > 0.0) {
    state.counters["realtime_factor"] = frames / sampleRate / cpuSeconds;
    state.counters["ns_per_voice_sample"] = cpuSeconds * 1e9 / (frames * voices);
  }
}

void RealtimeDefaultSound(benchmark::State& state) {
  renderHeldNotes(state, Sound::kDefault);
}

void RealtimeHeavySound(benchmark::State& state) {
  renderHeldNotes(state, Sound::kHeavy);
}

}  // namespace

BENCHMARK(RealtimeDefaultSound)
    ->ArgNames({"voices", "rate", "lanes"})
    ->ArgsProduct({{1, 8, 24}, {44100, 96000}, {0, 1, 4, 8}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RealtimeHeavySound)
    ->ArgNames({"voices", "rate", "lanes"})
    ->ArgsProduct({{1, 8, 24}, {44100, 96000}, {0, 1, 4, 8}})
    ->Unit(benchmark::kMicrosecond);
