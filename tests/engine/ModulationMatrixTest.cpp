// The modulation matrix heard through a voice: routes sorted at note-on into the four lists,
// static routes once per chunk, dynamic ones at every control step, depth routes and their
// levels, and the "Voices" rule for the instrument's polyphony.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "EngineHarness.h"
#include "engine/voice/ModulationMatrix.h"

namespace {

struct Route {
  int32_t source;       // SynGloIns::Source
  int32_t amount;       // "Mod.Amount" x 10000
  int32_t destination;  // SynGloIns::Destination
};

// Routes 1..n of instrument 0.
void setRoutes(EngineHarness& h, const std::vector<Route>& routes) {
  for (size_t k = 0; k < routes.size(); ++k) {
    const int32_t i = static_cast<int32_t>(k);
    h.setParam(h.synGlo(), SynGloIns::kModSource + i, routes[k].source);
    h.setParam(h.synGlo(), SynGloIns::kModAmount + i, routes[k].amount);
    h.setParam(h.synGlo(), SynGloIns::kModDestination + i, routes[k].destination);
  }
}

// Both oscillators play a plain sine and the chorus passes it dry; `solo` 0 or 1 leaves only
// that oscillator sounding ("Osc Bal"), -1 both.
void useSines(EngineHarness& h, int32_t solo = -1) {
  h.setParam(h.chorus(), Chorus::kWet, 0);
  for (int32_t w = 0; w < 2; ++w) {
    h.setParam(h.wavetable(w), WavetableOscillator::kWave1, WavetableOscillator::kSine);
    h.setParam(h.wavetable(w), WavetableOscillator::kBalance, 0);
  }
  if (solo >= 0) h.setParam(h.synGlo(), SynGloIns::kOscBalance, solo == 0 ? 0 : 100);
}

// LFO 1 free-running (not synced) at `hundredthsHz`, triangle, full depth from the start.
void setLfo1(EngineHarness& h, int32_t hundredthsHz) {
  VoiceLfo& lfo = h.voiceAt(0).lfo(0);
  h.setParam(lfo, Lfo::kWaveform, Lfo::kTriangle);
  h.setParam(lfo, Lfo::kNoteValue, Lfo::kNoteValueOff);
  h.setParam(lfo, Lfo::kFrequency, hundredthsHz);
}

// Frequency of every cycle between rising zero crossings (linearly interpolated), from `skip`.
std::vector<double> cycleFrequencies(const std::vector<float>& x, double rate, size_t skip) {
  std::vector<double> result;
  double previous = -1.0;
  for (size_t i = skip + 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (previous >= 0.0) result.push_back(rate / (at - previous));
      previous = at;
    }
  }
  return result;
}

double meanFrequency(const std::vector<float>& x, double rate, size_t skip) {
  const std::vector<double> f = cycleFrequencies(x, rate, skip);
  double periods = 0.0;
  for (double hz : f) periods += 1.0 / hz;
  return f.empty() ? 0.0 : static_cast<double>(f.size()) / periods;
}

double cents(double measured, double reference) {
  return 1200.0 * std::log2(measured / reference);
}

// The oscillators follow a pitch offset p through their cubic approximation of 2^(4p).
double oscillatorCents(double semitones) {
  const double p = semitones / 48.0;
  const double y =
      ((0.05362607007876781 * p + 0.2480732860777168) * p + 0.695218770961068) * p + 1.0;
  return 1200.0 * std::log2(y * y * y * y);
}

float rmsOf(const std::vector<float>& x, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(x.size() - from)));
}

constexpr float kRate = 44100.0f;
constexpr int32_t kA440 = 69;

// --- Route lists --------------------------------------------------------------------------

// Routes are identified in the lists by their amounts; the order within a list is the order
// in which they act.
TEST(ModulationRouteLists, RoutesAreSortedByKindAndDepthLevel) {
  using S = SynGloIns;
  const struct {
    const char* what;
    std::vector<Route> routes;
    std::vector<int32_t> lists[VoiceBase::kRouteLists];  // static x/+, dynamic x/+
  } cases[] = {
      {"one route of each kind",
       {{S::kVelocity, 5000, S::kMainAmplitude},
        {S::kAmpEnvelopeSource, 5000, S::kAmplitudeOsc1},
        {S::kLfo1Source, 208, S::kPitchOsc2},
        {S::kConstantSource, 1000, S::kCutoffFilter}},
       {{0}, {3}, {1}, {2}}},
      {"a wheel on route 1's depth comes before it",
       {{S::kLfo1Source, 1000, S::kCutoffFilter},
        {S::kModulationWheelSource, 5000, S::kModulationDepth1}},
       {{}, {1}, {}, {0}}},
      {"a dynamic depth route comes first in its list",
       {{S::kLfo1Source, 1000, S::kPitchOsc1}, {S::kAmpEnvelopeSource, 5000, S::kModulationDepth1}},
       {{}, {}, {}, {1, 0}}},
      {"aimed at its own depth: the top level",
       {{S::kConstantSource, 2500, S::kModulationDepth1},
        {S::kConstantSource, 1000, S::kMainPitch},
        {S::kConstantSource, 1000, S::kModulationDepth2}},
       {{}, {0, 2, 1}, {}, {}}},
      {"a chain climbs: route 4 on route 2's depth on route 1's",
       {{S::kConstantSource, 1000, S::kMainPitch},
        {S::kConstantSource, 1000, S::kModulationDepth1},
        {S::kNoSource, 0, S::kNoDestination},
        {S::kConstantSource, 1000, S::kModulationDepth2}},
       {{}, {3, 1, 0}, {}, {}}},
      {"two routes on each other's depth both settle at the top",
       {{S::kConstantSource, 1000, S::kModulationDepth2},
        {S::kConstantSource, 1000, S::kModulationDepth1},
        {S::kConstantSource, 1000, S::kMainPitch}},
       {{}, {0, 1, 2}, {}, {}}},
      {"unset ends and routes past the fourth do nothing",
       {{S::kConstantSource, 1000, S::kNoDestination},
        {S::kNoSource, 1000, S::kMainPitch},
        {S::kNoSource, 0, S::kNoDestination},
        {S::kNoSource, 0, S::kNoDestination},
        {S::kConstantSource, 2500, S::kMainPitch}},
       {{}, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    EngineHarness h(kRate);
    setRoutes(h, c.routes);
    h.noteOn(60, 100);
    h.render(8, 8);
    ASSERT_EQ(h.soundingSlots().size(), 1u);
    OrbexVoice& voice = h.voiceAt(h.soundingSlots().front());
    for (int32_t list = 0; list < VoiceBase::kRouteLists; ++list) {
      std::vector<int32_t> order;
      for (const RouteEntry* r = voice.routeList(list); r->source; ++r) {
        int32_t route = -1;
        for (int32_t i = 0; i < SynGloIns::kEvaluatedRoutes; ++i)
          if (r->amount == voice.routeAmount(i)) route = i;
        order.push_back(route);
      }
      EXPECT_EQ(order, c.lists[list]) << c.what << ", list " << list;
    }
  }
}

TEST(ModulationRouteLists, LevelsFollowTheDepthDestinations) {
  const struct {
    std::vector<int32_t> destinations;
    std::vector<int32_t> levels;
  } cases[] = {
      {{9, 10, -1, 11}, {0, 1, 0, 2}},   // route 4 -> depth 2 -> route 2 -> depth 1
      {{10, 9, 9, 9}, {3, 0, 0, 0}},     // route 1 on its own depth
      {{11, 10, 10, 11}, {3, 3, 3, 3}},  // a loop between routes 1 and 2 and both fed
      {{9, 11, 6, 10}, {0, 3, 0, 1}},    // route 2 on its own depth
  };
  for (const auto& c : cases) {
    int32_t levels[4] = {-1, -1, -1, -1};
    ModulationMatrix::routeLevels(c.destinations.data(), 4, SynGloIns::kModulationDepth1, 2,
                                  levels);
    EXPECT_EQ(std::vector<int32_t>(levels, levels + 4), c.levels) << c.destinations[0];
  }
}

// --- Pitch -------------------------------------------------------------------------------

// Each case is heard once per oscillator (the other one silenced) against the same note
// without routes.
TEST(ModulationPitch, ConstantAndDepthRoutesMoveThePitchOfTheirOscillators) {
  using S = SynGloIns;
  const struct {
    const char* what;
    std::vector<Route> routes;
    int32_t wheel;  // CC 1 value before the note, -1: none
    double semitones[2];
  } cases[] = {
      {"Constant -> Main Pitch 0.25: an octave up",
       {{S::kConstantSource, 2500, S::kMainPitch}},
       -1,
       {12.0, 12.0}},
      {"-0.25: an octave down", {{S::kConstantSource, -2500, S::kMainPitch}}, -1, {-12.0, -12.0}},
      {"Pitch Osc 1 alone", {{S::kConstantSource, 2500, S::kPitchOsc1}}, -1, {12.0, 0.0}},
      {"route 2 sets route 1's depth",
       {{S::kConstantSource, 0, S::kMainPitch}, {S::kConstantSource, 2500, S::kModulationDepth1}},
       -1,
       {12.0, 12.0}},
      {"the wheel sets route 1's depth",
       {{S::kConstantSource, 0, S::kPitchOsc2},
        {S::kModulationWheelSource, 2500, S::kModulationDepth1}},
       127,
       {0.0, 12.0}},
      {"a route on its own depth moves no pitch",
       {{S::kConstantSource, 2500, S::kModulationDepth1}},
       -1,
       {0.0, 0.0}},
  };
  for (const auto& c : cases) {
    for (int32_t solo = 0; solo < 2; ++solo) {
      EngineHarness plain(kRate);
      useSines(plain, solo);
      plain.noteOn(57, 127);
      const double reference = meanFrequency(plain.render(22050), kRate, 4410);

      EngineHarness h(kRate);
      useSines(h, solo);
      setRoutes(h, c.routes);
      if (c.wheel >= 0) {
        h.controller(1, c.wheel);
        h.render(44100);  // the smoothed wheel settles before the note
      }
      h.noteOn(57, 127);
      const double measured = meanFrequency(h.render(22050), kRate, 4410);
      EXPECT_NEAR(reference, 220.0, 0.1);
      EXPECT_NEAR(cents(measured, reference), oscillatorCents(c.semitones[solo]), 0.5)
          << c.what << ", oscillator " << solo + 1;
    }
  }
}

struct Vibrato {
  double highestCents = 0.0;
  double lowestCents = 0.0;
  int32_t centreCrossings = 0;  // sign changes of the deviation
};

Vibrato vibratoOf(const std::vector<float>& out, double reference) {
  Vibrato v;
  v.highestCents = -1e9;
  v.lowestCents = 1e9;
  int32_t sign = 0;
  for (double hz : cycleFrequencies(out, kRate, 0)) {
    const double deviation = cents(hz, reference);
    v.highestCents = std::max(v.highestCents, deviation);
    v.lowestCents = std::min(v.lowestCents, deviation);
    const int32_t now = deviation > 20.0 ? 1 : deviation < -20.0 ? -1 : 0;
    if (now != 0 && sign != 0 && now != sign) ++v.centreCrossings;
    if (now != 0) sign = now;
  }
  return v;
}

// "LFO 1" -> "Pitch Osc 2" with 0.0208 (about a semitone): oscillator 2 swings by a semitone
// each way at the LFO's rate, oscillator 1 stays where it is. A second route on "LFO 1 Speed"
// (0.5: four to the half, twice as fast) doubles the rate.
TEST(ModulationPitch, Lfo1OnPitchOsc2IsAVibratoOfOscillatorTwoOnly) {
  const struct {
    int32_t solo;
    int32_t speedAmount;  // Constant -> LFO 1 Speed, x 10000
    double depthCents;    // each way
    int32_t crossings;    // in one second: a 2 Hz LFO is above, below, above, below
  } cases[] = {{1, 0, 0.0208 * 4800.0, 3}, {0, 0, 0.0, 0}, {1, 5000, 0.0208 * 4800.0, 7}};
  for (const auto& c : cases) {
    EngineHarness h(kRate);
    useSines(h, c.solo);
    setLfo1(h, 200);
    std::vector<Route> routes = {{SynGloIns::kLfo1Source, 208, SynGloIns::kPitchOsc2}};
    if (c.speedAmount != 0)
      routes.push_back({SynGloIns::kConstantSource, c.speedAmount, SynGloIns::kLfo1Speed});
    setRoutes(h, routes);
    h.noteOn(kA440, 127);
    const std::vector<float> out = h.render(44100);
    const Vibrato v = vibratoOf(out, 440.0);
    const char* which = c.solo == 0 ? "oscillator 1" : "oscillator 2";
    if (c.depthCents == 0.0) {
      EXPECT_LT(v.highestCents - v.lowestCents, 0.05) << which << " stays steady";
    } else {
      // Each cycle's frequency averages the vibrato over 2.3 ms: the peaks lose a little.
      EXPECT_NEAR(v.highestCents, c.depthCents, 3.0) << which;
      EXPECT_NEAR(v.lowestCents, -c.depthCents, 3.0) << which;
    }
    EXPECT_EQ(v.centreCrossings, c.crossings) << which << ", speed " << c.speedAmount;
  }
}

// --- Static and dynamic application --------------------------------------------------------

// The gain a route applies, sample by sample: the routed output over the same note rendered
// without routes. The filter is off, so the main amplitude is the only factor after the
// oscillators.
std::vector<float> routeGain(const std::vector<Route>& routes, int32_t wheel, int32_t chunks,
                             int32_t solo = -1) {
  std::vector<float> outputs[2];
  for (int32_t routed = 0; routed < 2; ++routed) {
    EngineHarness h(kRate);
    useSines(h, solo);
    h.setParam(h.filter(), VoiceFilter::kOffOn, 0);
    setLfo1(h, 500);
    if (routed) setRoutes(h, routes);
    h.noteOn(kA440, 127);
    if (wheel >= 0) h.controller(1, wheel);
    outputs[routed] = h.render(chunks * kMaxChunkSamples, kMaxChunkSamples);
  }
  std::vector<float> gain(outputs[0].size(), NAN);
  for (size_t i = 0; i < gain.size(); ++i)
    if (std::fabs(outputs[0][i]) > 0.02f) gain[i] = outputs[1][i] / outputs[0][i];
  return gain;
}

// Highest and lowest gain in samples [from, to), skipping samples too quiet to tell.
std::pair<float, float> gainRange(const std::vector<float>& gain, size_t from, size_t to) {
  float low = 1e9f, high = -1e9f;
  for (size_t i = from; i < to; ++i) {
    if (std::isnan(gain[i])) continue;
    low = std::min(low, gain[i]);
    high = std::max(high, gain[i]);
  }
  return {low, high};
}

// The smoothed wheel moves every 64 samples, but a static route reads it when a chunk starts:
// the gain holds for the chunk (after the amplitude's ramp over the first step) and steps up
// from chunk to chunk.
TEST(ModulationApplication, StaticRoutesActOncePerChunk) {
  const int32_t chunks = 12;
  const std::vector<float> gain = routeGain(
      {{SynGloIns::kModulationWheelSource, 10000, SynGloIns::kMainAmplitude}}, 127, chunks);
  const size_t chunk = kMaxChunkSamples;
  float previous = 0.0f;
  for (int32_t c = 1; c < chunks; ++c) {
    const auto [low, high] = gainRange(gain, c * chunk + kControlStepSamples, (c + 1) * chunk);
    EXPECT_LT(high - low, 1e-4f) << "chunk " << c;
    if (c > 1) {
      EXPECT_GT(low, previous + 1e-3f) << "chunk " << c;
    }
    previous = high;
  }
  EXPECT_NEAR(gainRange(gain, 8, chunk).second, 1.0f, 1e-4f) << "the wheel starts at 0";
  EXPECT_GT(previous, 1.2f);
  EXPECT_LE(previous, 2.0f);
}

// "LFO 1" -> "Main Amplitude" or "Amplitude Osc 1" (oscillator 1 alone) with 1.0 moves the
// gain at every control step, between 0 and twice the base as the LFO swings from -1 to 1.
TEST(ModulationApplication, DynamicRoutesActAtEveryControlStep) {
  const struct {
    int32_t destination;
    int32_t solo;
  } cases[] = {{SynGloIns::kMainAmplitude, -1}, {SynGloIns::kAmplitudeOsc1, 0}};
  for (const auto& c : cases) {
    const int32_t chunks = 40;  // 0.46 s: two periods of the 5 Hz LFO
    const std::vector<float> gain =
        routeGain({{SynGloIns::kLfo1Source, 10000, c.destination}}, -1, chunks, c.solo);
    const size_t step = kControlStepSamples;
    int32_t moved = 0, steps = 0;
    for (size_t s = 1; s + 1 < gain.size() / step; ++s) {
      const auto now = gainRange(gain, s * step, (s + 1) * step);
      const auto next = gainRange(gain, (s + 1) * step, (s + 2) * step);
      if (now.first > 1e8f || next.first > 1e8f) continue;
      ++steps;
      if (std::fabs(next.second - now.second) > 1e-4f) ++moved;
    }
    EXPECT_GT(moved, steps * 95 / 100) << moved << " of " << steps << " steps";
    const auto [low, high] = gainRange(gain, 0, gain.size());
    EXPECT_NEAR(low, 0.0f, 0.02f) << c.destination;
    EXPECT_NEAR(high, 2.0f, 0.02f) << c.destination;
  }
}

// Sources and destinations are taken at note-on, amounts at every chunk: a held note keeps
// its route when the destination is cleared, follows a new amount at once, and the next note
// has no route.
TEST(ModulationApplication, RoutesAreBuiltAtNoteOnAndAmountsReadPerChunk) {
  EngineHarness h(kRate);
  useSines(h);
  setRoutes(h, {{SynGloIns::kConstantSource, 2500, SynGloIns::kMainPitch}});
  h.noteOn(57, 127);
  const double octave = meanFrequency(h.render(11025), kRate, 2205);
  h.setParam(h.synGlo(), SynGloIns::kModDestination, SynGloIns::kNoDestination);
  const double cleared = meanFrequency(h.render(11025), kRate, 512);
  h.setParam(h.synGlo(), SynGloIns::kModAmount, -2500);
  const double lowered = meanFrequency(h.render(11025), kRate, 512);
  h.noteOff(57);
  h.render(11025);
  ASSERT_EQ(h.instrument().voicesInUse(), 0);
  h.noteOn(57, 127);
  const double next = meanFrequency(h.render(11025), kRate, 2205);

  EXPECT_NEAR(cents(octave, 220.0), oscillatorCents(12.0), 0.5);
  EXPECT_NEAR(cents(cleared, 220.0), oscillatorCents(12.0), 0.5);
  EXPECT_NEAR(cents(lowered, 220.0), oscillatorCents(-12.0), 0.5);
  EXPECT_NEAR(cents(next, 220.0), 0.0, 0.5);
}

// A depth route acts on the restored values of every step and a route aimed at its own
// depth reads what it wrote only within that step: the amounts never accumulate.
TEST(ModulationApplication, DepthRoutesNeverAccumulate) {
  const struct {
    Route route;
    bool dynamic;
  } cases[] = {{{SynGloIns::kConstantSource, 2500, SynGloIns::kModulationDepth1}, false},
               {{SynGloIns::kLfo1Source, 5000, SynGloIns::kModulationDepth1}, true}};
  for (const auto& c : cases) {
    EngineHarness h(kRate);
    setLfo1(h, 700);
    setRoutes(h, {c.route});
    h.noteOn(60, 100);
    const float amount = static_cast<float>(c.route.amount) / 1e4f;
    float lowest = 1e9f, highest = -1e9f;
    for (int32_t chunk = 0; chunk < 200; ++chunk) {
      h.render(kMaxChunkSamples, kMaxChunkSamples);
      const OrbexVoice& v = h.voiceAt(0);
      const float source = c.dynamic ? v.generatorValue(OrbexVoice::kLfo1Generator) : 1.0f;
      const float depth = v.destination(SynGloIns::kModulationDepth1);
      ASSERT_NEAR(depth, source * amount + amount, 1e-5f) << "chunk " << chunk;
      lowest = std::min(lowest, depth);
      highest = std::max(highest, depth);
    }
    if (c.dynamic) {
      EXPECT_LT(lowest, 0.05f);
      EXPECT_GT(highest, 0.95f);
    }
  }
}

// --- Amplitude --------------------------------------------------------------------------

TEST(ModulationAmplitude, AmplitudeDestinationsScaleTheLevel) {
  using S = SynGloIns;
  const struct {
    const char* what;
    Route route;
    int32_t solo;
    float factor;
  } cases[] = {
      {"Amplitude Osc 1 +0.5", {S::kConstantSource, 5000, S::kAmplitudeOsc1}, 0, 1.5f},
      {"Amplitude Osc 2 -0.5", {S::kConstantSource, -5000, S::kAmplitudeOsc2}, 1, 0.5f},
      {"Amplitude Osc 1 leaves oscillator 2",
       {S::kConstantSource, 5000, S::kAmplitudeOsc1},
       1,
       1.0f},
      {"Main Amplitude -1: silence", {S::kConstantSource, -10000, S::kMainAmplitude}, -1, 0.0f},
      // Velocity 127 reads 1.0: the route's factor 1.5 on top of "DMVel"'s doubling.
      {"Velocity -> Main Amplitude", {S::kVelocity, 5000, S::kMainAmplitude}, -1, 1.5f},
      // Note 69 reads 2 x 69 / 127 - 1 on the linear scale.
      {"Note played (ln) -> Main Amplitude",
       {S::kNoteLinear, 10000, S::kMainAmplitude},
       -1,
       2.0f * kA440 / 127.0f},
  };
  for (const auto& c : cases) {
    float levels[2];
    for (int32_t routed = 0; routed < 2; ++routed) {
      EngineHarness h(kRate);
      useSines(h, c.solo);
      if (routed) setRoutes(h, {c.route});
      h.noteOn(kA440, 127);
      levels[routed] = rmsOf(h.render(8820), 4410);
    }
    EXPECT_GT(levels[0], 0.05f);
    EXPECT_NEAR(levels[1] / levels[0], c.factor, 1e-3f) << c.what;
  }
}

// --- Voices -----------------------------------------------------------------------------

// The instrument's polyphony from "Voices", as the plug-in applies it: "mono" 1, 2..12 as
// shown, "all" (its maximum, shown as infinity) every voice.
TEST(ModulationVoices, VoicesSetsThePolyphony) {
  const struct {
    int32_t value;
    int32_t sounding;  // of 30 notes
  } cases[] = {{1, 1}, {3, 3}, {12, 12}, {SynGloIns::kVoicesAll, EngineHarness::kVoices}};
  for (const auto& c : cases) {
    EngineHarness h(kRate);
    h.setParam(h.synGlo(), SynGloIns::kVoices, c.value);
    const ParamDesc& voices = h.synGlo().table()->at(0, SynGloIns::kVoices);
    ASSERT_EQ(voices.value() == voices.max(), c.value == SynGloIns::kVoicesAll);
    h.instrument().setPolyphony(SynGloIns::polyphonyFor(voices.value(), EngineHarness::kVoices));
    EXPECT_EQ(h.instrument().isMono(), c.value == 1);
    for (int32_t n = 0; n < 30; ++n) h.noteOn(40 + n, 100, n);
    h.render(1024);
    EXPECT_EQ(h.instrument().voicesInUse(), c.sounding) << c.value;
    EXPECT_EQ(static_cast<int32_t>(h.soundingSlots().size()), c.sounding) << c.value;
  }
}

}  // namespace
