#pragma once
// One control source driven the way its owner drives it: at every control step the value grows
// by the increment, the count falls by one, and the generator is called again when the count
// runs out. `trace` records the value of each step (after its increment), as the voice uses it.
//
//   SourceRig<Lfo> rig;
//   rig.set(Lfo::kWaveform, Lfo::kSquare);
//   rig.noteOn();
//   std::vector<float> v = rig.run(5513);

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/modulators/Lfo.h"
#include "modules/ParamTable.h"

constexpr float kTestSampleRate = 44100.0f;
constexpr double kTestControlRate = 44100.0 / 8.0;  // 5512.5 steps per second

template <class Module>
class SourceRig {
 public:
  explicit SourceRig(float sampleRate = kTestSampleRate) {
    module.buildTable(&table, 1);
    module.setSampleRate(sampleRate);
    module.setOutputs(&value, &increment, &count);
  }

  void set(int32_t index, int32_t v) { module.setValue(0, index, v); }
  void noteOn(bool stolen = false, bool legato = false, int32_t note = 60) {
    module.noteOn(0, NoteEvent{note, 100}, stolen, legato);
  }
  // One control step; returns the step's value.
  float step() {
    value += increment;
    const float stepValue = value;
    if (count < kNeverCount) --count;
    if (count < 1) module.nextSegment();
    return stepValue;
  }
  std::vector<float> run(int32_t steps) {
    std::vector<float> trace(static_cast<size_t>(steps));
    for (float& v : trace) v = step();
    return trace;
  }

  ParamTable* table = nullptr;  // owned by the module that built it
  Module module;
  float value = 0.0f;
  float increment = 0.0f;
  int32_t count = 0;
};

// Steps of each run of equal values in a trace: {value, length} in order.
struct LevelRun {
  float value;
  int32_t length;
};

inline std::vector<LevelRun> runsOf(const std::vector<float>& trace, float tolerance = 1e-6f) {
  std::vector<LevelRun> runs;
  for (float v : trace) {
    if (!runs.empty() && std::fabs(runs.back().value - v) <= tolerance)
      ++runs.back().length;
    else
      runs.push_back({v, 1});
  }
  return runs;
}

// Steps between the first and the last upward zero crossing, divided by their count - 1.
inline double averagePeriod(const std::vector<float>& trace) {
  double first = -1.0;
  double last = -1.0;
  int32_t crossings = 0;
  for (size_t i = 1; i < trace.size(); ++i) {
    if (trace[i - 1] < 0.0f && trace[i] >= 0.0f) {
      const double at = static_cast<double>(i - 1) + trace[i - 1] / (trace[i - 1] - trace[i]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  return crossings > 1 ? (last - first) / (crossings - 1) : 0.0;
}
