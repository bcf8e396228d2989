// Cost per control step of the control-rate generators, driven as the voice drives them: one
// addition per step, and the generator's own work (nextSegment, a new note) where its count
// runs out. The counter "control_steps" is a rate; "time_per_step" its inverse.
//
//   orbex_bench --benchmark_filter=Modulators

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/modulators/Glide.h"
#include "engine/modulators/Lfo.h"
#include "engine/modulators/VoiceLfo.h"

namespace {

constexpr int32_t kStepsPerIteration = 4096;
constexpr float kSampleRate = 44100.0f;

template <class Module>
struct Driven {
  Driven() {
    module.buildTable(&table, 1);
    module.setSampleRate(kSampleRate);
    module.setOutputs(&value, &increment, &count);
  }
  // One control step; true when the generator was called again.
  bool step() {
    value += increment;
    if (count < kNeverCount) --count;
    if (count >= 1) return false;
    module.nextSegment();
    return true;
  }

  ParamTable* table = nullptr;
  Module module;
  float value = 0.0f;
  float increment = 0.0f;
  int32_t count = 0;
};

void report(benchmark::State& state, float sink) {
  benchmark::DoNotOptimize(sink);
  const double steps = static_cast<double>(state.iterations()) * kStepsPerIteration;
  state.counters["control_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  state.counters["time_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An LFO of the given waveform at 8 Hz (segments of a few dozen steps: a busy case).
template <class Module>
void lfoSteps(benchmark::State& state) {
  Driven<Module> lfo;
  lfo.module.setValue(0, Lfo::kWaveform, static_cast<int32_t>(state.range(0)));
  lfo.module.setValue(0, Lfo::kNoteValue, Lfo::kNoteValueOff);
  lfo.module.setValue(0, Lfo::kFrequency, 800);
  lfo.module.noteOn(0, NoteEvent{60, 100}, false, false);
  float sink = 0.0f;
  for (auto _ : state) {
    for (int32_t s = 0; s < kStepsPerIteration; ++s) {
      lfo.step();
      sink += lfo.value;
    }
  }
  report(state, sink);
}

void ModulatorsLfo(benchmark::State& state) {
  lfoSteps<Lfo>(state);
}

// The work at a segment's end alone: one nextSegment per "step".
void ModulatorsLfoSegment(benchmark::State& state) {
  Driven<VoiceLfo> lfo;
  lfo.module.setValue(0, Lfo::kWaveform, static_cast<int32_t>(state.range(0)));
  lfo.module.setValue(0, Lfo::kNoteValue, Lfo::kNoteValueOff);
  lfo.module.noteOn(0, NoteEvent{60, 100}, false, false);
  float sink = 0.0f;
  for (auto _ : state) {
    for (int32_t s = 0; s < kStepsPerIteration; ++s) {
      lfo.count = 0;
      lfo.module.nextSegment();
      sink += lfo.increment;
    }
  }
  report(state, sink);
}

// With a depth envelope that attacks and decays over and over (a new note every 2000 steps).
void ModulatorsVoiceLfo(benchmark::State& state) {
  Driven<VoiceLfo> lfo;
  lfo.module.setValue(0, Lfo::kWaveform, static_cast<int32_t>(state.range(0)));
  lfo.module.setValue(0, Lfo::kNoteValue, Lfo::kNoteValueOff);
  lfo.module.setValue(0, Lfo::kFrequency, 800);
  lfo.module.setValue(0, VoiceLfo::kAttack, 100);
  lfo.module.setValue(0, VoiceLfo::kDecay, 200);
  float sink = 0.0f;
  int32_t sinceNote = 0;
  for (auto _ : state) {
    for (int32_t s = 0; s < kStepsPerIteration; ++s) {
      if (sinceNote-- <= 0) {
        lfo.module.noteOn(0, NoteEvent{60, 100}, false, false);
        sinceNote = 2000;
      }
      lfo.step();
      sink += lfo.value;
    }
  }
  report(state, sink);
}

// Portamento between two notes, a new note every 600 steps ("Time" 0.1 s = 551 steps).
void ModulatorsGlide(benchmark::State& state) {
  Driven<Glide> glide;
  glide.module.setValue(0, Glide::kMode, Glide::kOn);
  glide.module.setValue(0, Glide::kTime, 100);
  float sink = 0.0f;
  int32_t sinceNote = 0;
  int32_t note = 60;
  for (auto _ : state) {
    for (int32_t s = 0; s < kStepsPerIteration; ++s) {
      if (sinceNote-- <= 0) {
        glide.module.setPreviousNote(0, note, false);
        note = note == 60 ? 67 : 60;
        glide.module.noteOn(0, NoteEvent{note, 100}, false, false);
        sinceNote = 600;
      }
      glide.step();
      sink += glide.value;
    }
  }
  report(state, sink);
}

}  // namespace

BENCHMARK(ModulatorsLfo)
    ->ArgName("waveform")
    ->Arg(Lfo::kSine)
    ->Arg(Lfo::kTriangle)
    ->Arg(Lfo::kSquare)
    ->Arg(Lfo::kNoise);
BENCHMARK(ModulatorsLfoSegment)->ArgName("waveform")->Arg(Lfo::kSine)->Arg(Lfo::kNoise);
BENCHMARK(ModulatorsVoiceLfo)->ArgName("waveform")->Arg(Lfo::kSine)->Arg(Lfo::kSampleHold);
BENCHMARK(ModulatorsGlide);
