// The tempo-syncable LFO on its own: parameter tables, waveform shapes from their segment lists,
// timing (frequency, note values, symmetry, speed modulation), noise and sample and hold, and
// phase seeking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "LfoRig.h"
#include "engine/modulators/Lfo.h"
#include "engine/modulators/VoiceLfo.h"

namespace {

// --- An independent reading of the waveform lists ---------------------------------------------

struct RefSegment {
  // A share of the period at symmetry 50. Zero marks a jump: the segment takes no time and only
  // replaces the level.
  double durationPercent;
  // The level at the segment's end. Its start is the end level of the segment before it, so the
  // order of a list matters.
  double level;
  bool secondHalf;
};

// The durations in each half of a list sum to 50. That is what lets symmetry stretch one half and
// shrink the other while the whole period stays 1.
std::vector<RefSegment> referenceSegments(int32_t waveform) {
  switch (waveform) {
    case Lfo::kSine:
      return {{10, 0.6, false}, {8, 0.9, false}, {6, 1.0, false},  {2, 1.0, false},
              {6, 0.9, false},  {8, 0.6, false}, {10, 0.0, false}, {10, -0.6, true},
              {8, -0.9, true},  {6, -1.0, true}, {2, -1.0, true},  {6, -0.9, true},
              {8, -0.6, true},  {10, 0.0, true}};
    case Lfo::kTriangle:
      return {{25, 1.0, false}, {25, 0.0, false}, {25, -1.0, true}, {25, 0.0, true}};
    // The period opens with a jump to +1, then falls in two equal parts so that each half can be
    // stretched on its own. The list ends at -1, so the next period's opening jump spans 2.
    case Lfo::kSawtooth:
      return {{0, 1.0, false}, {50, 0.0, false}, {50, -1.0, true}};
    // Meant for the square. The random waveforms have no polyline and would get this list too, so
    // callers pass periodic waveforms only.
    default:
      return {{0, 1.0, false}, {50, 1.0, false}, {0, -1.0, true}, {50, -1.0, true}};
  }
}

// Share of the period that a segment takes at a symmetry of 0 to 1. For a square at 0.25, the high
// half takes 0.5 x 2 x 0.25 = 0.25 and the low half 0.5 x 2 x 0.75 = 0.75.
double referenceFraction(const RefSegment& s, double symmetry) {
  const double fraction = s.durationPercent / 100.0;
  if (symmetry >= 0.499 && symmetry <= 0.501) return fraction;
  return fraction * 2.0 * (s.secondHalf ? 1.0 - symmetry : symmetry);
}

// The polyline's value at phase x (0..1) of a period.
double referenceValue(int32_t waveform, double symmetry, double x) {
  double position = 0.0;
  // Sine and triangle rise from this 0. Sawtooth and square replace it with their opening jump
  // before it can be read.
  double level = 0.0;
  for (const RefSegment& s : referenceSegments(waveform)) {
    const double fraction = referenceFraction(s, symmetry);
    // A jump has fraction 0 and must not reach the division below; it falls through and sets the
    // level. For a square at symmetry 0.25 and x = 0.5, the high segment ends at 0.25, the jump
    // sets -1 and the last segment returns -1.
    if (fraction > 0.0 && x < position + fraction)
      return level + (s.level - level) * (x - position) / fraction;
    position += fraction;
    level = s.level;
  }
  // Reached when x is not below the summed fractions, for instance when rounding leaves the sum
  // just under 1. The last level then stands.
  return level;
}

// Phases of the jumps, and the steepest slope in level per period.
std::vector<double> referenceJumps(int32_t waveform, double symmetry) {
  // Both ends of the period are listed for each waveform, because a phase wraps from just under 1
  // to 0 there and a step early or late would be compared with the wrong end.
  std::vector<double> jumps{0.0, 1.0};
  double position = 0.0;
  for (const RefSegment& s : referenceSegments(waveform)) {
    const double fraction = referenceFraction(s, symmetry);
    // The exact comparison holds because a duration of 0 stays exactly 0 whatever the symmetry
    // factor. A square at 0.25 adds 0 and 0.25.
    if (fraction == 0.0) jumps.push_back(position);
    position += fraction;
  }
  return jumps;
}

// Turns a timing error in steps into an error in level. A triangle at symmetry 0.8 falls from 0 to
// -1 in 0.25 x 2 x 0.2 = 0.1 of a period, a slope of 10. At 2.5 Hz, with 2205 steps per period,
// two steps then amount to about 0.009.
double referenceSteepestSlope(int32_t waveform, double symmetry) {
  double level = 0.0;
  double steepest = 0.0;
  for (const RefSegment& s : referenceSegments(waveform)) {
    const double fraction = referenceFraction(s, symmetry);
    if (fraction > 0.0) steepest = std::max(steepest, std::fabs(s.level - level) / fraction);
    level = s.level;
  }
  return steepest;
}

// An LFO rig with the waveform, symmetry and "Frequency" (hundredths of Hz) set.
void shape(SourceRig<Lfo>& rig, int32_t waveform, int32_t symmetry, int32_t centiHertz) {
  // The note value is left alone. A plain Lfo defaults to "Off", so the frequency set here decides
  // the rate unless a test picks a note value afterwards.
  rig.set(Lfo::kWaveform, waveform);
  rig.set(Lfo::kSymmetry, symmetry);
  rig.set(Lfo::kFrequency, centiHertz);
}

// Indexed by the waveform's parameter value, so the order has to match the items of the "Waveform"
// list.
const char* const kWaveformNames[] = {"sine", "triangle", "sawtooth", "square", "noise", "s&h"};

// --- Tables -----------------------------------------------------------------------------------

TEST(LfoTable, BothKindsDefineTheirParameters) {
  SourceRig<Lfo> lfo;
  SourceRig<VoiceLfo> voiceLfo;
  EXPECT_EQ(lfo.module.typeTag(), 0x4D4C3032u);
  EXPECT_EQ(voiceLfo.module.typeTag(), 0x4D4C3031u);
  // The counts include empty slots: the highest index is 10 for one kind and 12 for the other, and
  // unused indices in between have kind None.
  EXPECT_EQ(lfo.table->paramCount(), 11);
  EXPECT_EQ(voiceLfo.table->paramCount(), 13);

  const struct {
    int32_t index;
    const char* name;
    ParamKind kind;
    int32_t min, max, defaultValue, lfoDefault;  // lfoDefault: -99 where the LFO has none
  } rows[] = {
      {0, "Version", ParamKind::Numeric, 200, 9900, 200, 200},
      {1, "S0 On/Off", ParamKind::OnOff, 0, 1, 1, 1},
      {2, "Waveform", ParamKind::List, 0, 5, 1, 1},
      {3, "Frequency", ParamKind::Numeric, 4, 3200, 100, 100},
      {4, "Sync", ParamKind::OnOff, 0, 1, 1, 1},
      {5, "Frequency", ParamKind::List, -13, 26, 7, -13},
      {6, "Delay", ParamKind::Numeric, 0, 10000, 0, -99},
      {7, "Attack", ParamKind::Numeric, 0, 10000, 0, -99},
      {8, "Decay", ParamKind::Numeric, 0, 10001, 10001, -99},
      {10, "Symmetry", ParamKind::Numeric, 4, 96, 50, 50},
      {11, "Phase", ParamKind::Numeric, 0, 99, 0, -99},
      {12, "KeyTrack", ParamKind::Numeric, -100, 100, 0, -99},
  };
  // Indices 3 and 5 share the name "Frequency", one a number in hundredths of Hz and the other the
  // list of note values, so rows are looked up by index and not by name.
  for (const auto& r : rows) {
    const ParamDesc& v = voiceLfo.table->at(0, r.index);
    EXPECT_STREQ(v.name(), r.name) << r.index;
    EXPECT_EQ(v.kind(), r.kind) << r.index;
    EXPECT_EQ(v.min(), r.min) << r.index;
    EXPECT_EQ(v.max(), r.max) << r.index;
    EXPECT_EQ(v.defaultValue(), r.defaultValue) << r.index;
    if (r.lfoDefault == -99) continue;
    const ParamDesc& l = lfo.table->at(0, r.index);
    EXPECT_STREQ(l.name(), r.name) << r.index;
    EXPECT_EQ(l.kind(), r.kind) << r.index;
    EXPECT_EQ(l.defaultValue(), r.lfoDefault) << r.index;
  }
  // The maximum, 10001, lies one past the longest timed decay and stands for a decay that never
  // ends.
  EXPECT_TRUE(voiceLfo.table->at(0, VoiceLfo::kDecay).hasFlag(ParamFlags::kInfinityAtMax));
  EXPECT_EQ(voiceLfo.table->at(0, 9).kind(), ParamKind::None);
  for (int32_t i = 6; i <= 9; ++i) EXPECT_EQ(lfo.table->at(0, i).kind(), ParamKind::None) << i;

  // The note values: 40 items of 5 characters, "Off" spelt differently by the two kinds.
  const ParamDesc& voiceNotes = voiceLfo.table->at(0, Lfo::kNoteValue);
  // The range -13 to 26 gives 40 items, hence 200 characters. Value v is item v + 13, so the
  // default 7 is item 20, " 1/4 ".
  const ParamDesc& lfoNotes = lfo.table->at(0, Lfo::kNoteValue);
  EXPECT_EQ(std::strlen(voiceNotes.listText()), 200u);
  EXPECT_EQ(std::strncmp(voiceNotes.listText(), " Off 16/1*", 10), 0);
  EXPECT_EQ(std::strncmp(lfoNotes.listText(), "Off  16/1*", 10), 0);
  EXPECT_STREQ(voiceNotes.listText() + 5, lfoNotes.listText() + 5);
  char item[8] = {};
  voiceNotes.itemText(item, sizeof item);
  EXPECT_STREQ(item, " 1/4 ");
  EXPECT_STREQ(lfo.table->at(0, Lfo::kWaveform).listText(), "Sine  TriangSawtooSquareNoise Sam&Ho");
}

// Sync acts like a push button: writing 0 sets the note value to "Off" and the parameter springs
// back to 1.
TEST(LfoTable, SwitchingSyncOffResetsTheNoteValueAndLeavesSyncOn) {
  SourceRig<Lfo> lfo;
  SourceRig<VoiceLfo> voiceLfo;
  for (ModuleBase* module :
       {static_cast<ModuleBase*>(&lfo.module), static_cast<ModuleBase*>(&voiceLfo.module)}) {
    module->setValue(0, Lfo::kNoteValue, 10);
    module->setValue(0, Lfo::kSync, 0);
    EXPECT_EQ(module->value(0, Lfo::kNoteValue), Lfo::kNoteValueOff);
    EXPECT_EQ(module->value(0, Lfo::kSync), 1);

    // A whole set written behind the module's back (a program load) notifies with -1.
    module->table()->at(0, Lfo::kNoteValue).setValue(4);
    // Written through the descriptors, the two values bypass the module's setValue, so note value
    // 4 and Sync 0 stand side by side until changed() resolves them.
    module->table()->at(0, Lfo::kSync).setValue(0);
    module->changed(0, -1);
    EXPECT_EQ(module->value(0, Lfo::kNoteValue), Lfo::kNoteValueOff);
    EXPECT_EQ(module->value(0, Lfo::kSync), 1);

    // Other parameters leave a note value alone.
    module->setValue(0, Lfo::kNoteValue, 4);
    module->setValue(0, Lfo::kFrequency, 300);
    EXPECT_EQ(module->value(0, Lfo::kNoteValue), 4);
  }
}

// --- Shapes -----------------------------------------------------------------------------------

TEST(LfoShape, PeriodicWaveformsFollowTheirSegments) {
  const struct {
    int32_t waveform;
    int32_t symmetry;    // hundredths
    int32_t centiHertz;  // "Frequency"
  } cases[] = {
      {Lfo::kSine, 50, 100},     {Lfo::kSine, 25, 100},     {Lfo::kTriangle, 50, 100},
      {Lfo::kTriangle, 80, 250}, {Lfo::kSawtooth, 50, 100}, {Lfo::kSawtooth, 10, 300},
      {Lfo::kSquare, 50, 1000},  {Lfo::kSquare, 25, 100},   {Lfo::kSine, 96, 3200},
  };
  for (const auto& c : cases) {
    SourceRig<Lfo> rig;
    shape(rig, c.waveform, c.symmetry, c.centiHertz);
    rig.noteOn();
    // Control steps per period: 5512.5 at 1 Hz, but only about 172 at 32 Hz, where a shift of one
    // step weighs most.
    const double period = kTestControlRate / (c.centiHertz / 100.0);
    const double symmetry = c.symmetry / 100.0;
    const std::vector<float> trace = rig.run(static_cast<int32_t>(period * 3.5));
    const std::vector<double> jumps = referenceJumps(c.waveform, symmetry);
    // Segment ends fall on whole steps: a value may be a step early or late.
    const double tolerance = 2.0 * referenceSteepestSlope(c.waveform, symmetry) / period + 1e-4;
    // Counts the steps really compared, so that the test cannot pass by skipping nearly all of
    // them. Of 3.5 periods, at least 3 must remain.
    int32_t compared = 0;
    for (size_t k = 0; k < trace.size(); ++k) {
      const double t = static_cast<double>(k + 1) / period;  // trace[k] is step k + 1
      const double x = t - std::floor(t);
      const bool nearJump = std::any_of(jumps.begin(), jumps.end(), [&](double jump) {
        return std::fabs(x - jump) * period < 2.0;
      });
      // A step early or late across a jump is wrong by up to 2 in level, which the slope-based
      // tolerance does not cover.
      if (nearJump) continue;
      ASSERT_NEAR(trace[k], referenceValue(c.waveform, symmetry, x), tolerance)
          << kWaveformNames[c.waveform] << " symmetry " << symmetry << " at step " << k;
      ++compared;
    }
    EXPECT_GT(compared, static_cast<int32_t>(period * 3.0));
  }
}

TEST(LfoShape, SquareWithQuarterSymmetryHoldsEachLevelForItsShareOfThePeriod) {
  SourceRig<Lfo> rig;
  shape(rig, Lfo::kSquare, 25, 100);
  rig.noteOn();
  // The note-on itself publishes the opening jump, before any control step has run.
  EXPECT_EQ(rig.value, 1.0f);
  const std::vector<LevelRun> runs = runsOf(rig.run(static_cast<int32_t>(kTestControlRate * 4)));
  ASSERT_GE(runs.size(), 8u);
  int64_t total = 0;
  for (size_t i = 0; i < 8; ++i) {
    const bool high = i % 2 == 0;
    EXPECT_EQ(runs[i].value, high ? 1.0f : -1.0f) << i;
    // 1378.125 and 4134.375 control steps at 44.1 kHz, in whole steps.
    EXPECT_NEAR(runs[i].length, high ? 1378.125 : 4134.375, 1.0) << i;
    total += runs[i].length;
  }
  // Without carried fractions a period would last 1378 + 4134 = 5512 steps, and four would total
  // 22048 instead of 22050, outside the tolerance of 1.
  EXPECT_NEAR(static_cast<double>(total), 4 * kTestControlRate, 1.0) << "the carry keeps time";
}

TEST(LfoShape, SawtoothJumpsToTheTopAndFallsLinearly) {
  SourceRig<Lfo> rig;
  shape(rig, Lfo::kSawtooth, 50, 100);
  rig.noteOn();
  EXPECT_EQ(rig.value, 1.0f) << "the period starts with the jump";
  const std::vector<float> trace = rig.run(static_cast<int32_t>(kTestControlRate * 3));
  int32_t jumps = 0;
  for (size_t k = 1; k < trace.size(); ++k) {
    const float change = trace[k] - trace[k - 1];
    // The fall changes the value by about -0.00036 per step and the jump by +2, so any threshold
    // well between them separates the two.
    if (change > 1.0f) {
      ++jumps;
      EXPECT_NEAR(trace[k - 1], -1.0f, 1e-3f);
      EXPECT_NEAR(trace[k], 1.0f, 1e-3f);
    } else {
      EXPECT_NEAR(change, -2.0 / kTestControlRate, 1e-5) << "a straight fall at step " << k;
    }
  }
  // The note-on's jump precedes the trace, and the third period ends at step 16537.5, past the
  // 16537 steps recorded. That leaves the ends of periods one and two.
  EXPECT_EQ(jumps, 2);
}

// --- Timing -----------------------------------------------------------------------------------

TEST(LfoTiming, NoteValueSetsTheFrequencyFromTheTempo) {
  const struct {
    int32_t noteValue;
    float tempo;
    int32_t centiHertz;
    // Tempo / (60 x beats). For "16/1 " at 150 beats per minute, 150 / (64 x 60) is about 0.039
    // Hz, slightly under the lowest "Frequency" setting.
    double hertz;
  } cases[] = {
      {7, 120.0f, 100, 2.0},                    // " 1/4 ": 1 beat
      {7, 120.0f, 3200, 2.0},                   // whatever "Frequency" says
      {Lfo::kNoteValueOff, 120.0f, 300, 3.0},   // "Off" uses "Frequency"
      {1, 120.0f, 100, 0.5},                    // " 1/1 ": 4 beats
      {10, 90.0f, 100, 3.0},                    // " 1/8 ": half a beat
      {8, 120.0f, 100, 120.0 / (0.6666 * 60)},  // " 1/4T"
      {18, 60.0f, 100, 16.0},                   // " 1/64"
      {-11, 150.0f, 100, 150.0 / (64 * 60)},    // "16/1 "
  };
  for (const auto& c : cases) {
    SourceRig<Lfo> rig;
    shape(rig, Lfo::kTriangle, 50, c.centiHertz);
    rig.set(Lfo::kNoteValue, c.noteValue);
    rig.module.setTempo(c.tempo);
    rig.noteOn();
    EXPECT_NEAR(rig.module.frequency(), c.hertz, c.hertz * 1e-5) << c.noteValue;
    EXPECT_NEAR(rig.module.phaseIncrement(0), c.hertz / kTestControlRate, c.hertz * 1e-9);
    EXPECT_EQ(rig.module.isTempoSynced(0), c.noteValue != Lfo::kNoteValueOff);
    const double period = kTestControlRate / c.hertz;
    if (period * 4 > 2e6) continue;
    EXPECT_NEAR(averagePeriod(rig.run(static_cast<int32_t>(period * 4))), period, 1.0)
        << c.noteValue;
  }
}

// The modulation is in place before the note starts, so whole periods scale: speed 2 gives 16 Hz
// or about 344.5 steps, speed -2 gives 1/16 Hz or 88200 steps.
TEST(LfoTiming, SpeedModulationScalesTheFrequencyByFourPerUnit) {
  for (float speed : {-2.0f, -1.0f, -0.5f, 0.0f, 1.0f, 2.0f}) {
    SourceRig<Lfo> rig;
    shape(rig, Lfo::kTriangle, 50, 100);
    rig.module.setSpeedModulation(speed);
    rig.noteOn();
    const double period = kTestControlRate / std::pow(4.0, speed);
    // The wave starts at 0 already rising, which does not count as a crossing. The ends of periods
    // one, two and three do, so 3.2 periods yield two full periods to average.
    EXPECT_NEAR(averagePeriod(rig.run(static_cast<int32_t>(period * 3.2))), period, 1.0)
        << "speed " << speed;
  }
}

TEST(LfoTiming, SetSpeedRetimesTheRunningSegmentAndKeepsItsEnd) {
  const struct {
    float speed;
    int32_t expectedRest;  // steps left of the first rising quarter (878 at speed 0)
  } cases[] = {{1.0f, 220}, {2.0f, 55}, {-1.0f, 3512}, {0.0f, 878}};
  // The expected rest is 878 / 4^speed, rounded: 219.5 becomes 220 and 54.875 becomes 55.
  for (const auto& c : cases) {
    SourceRig<Lfo> rig;
    shape(rig, Lfo::kTriangle, 50, 100);
    rig.noteOn();
    ASSERT_EQ(rig.count, 1378);
    rig.run(500);
    const float before = rig.value;
    rig.module.setSpeed(c.speed);
    EXPECT_EQ(rig.value, before) << "no jump";
    EXPECT_EQ(rig.count, c.expectedRest) << c.speed;
    // With the value kept and the count changed, the increment has to change too. At speed 1 the
    // remaining 0.637 must be covered in 220 steps, about 0.0029 each instead of 0.00073.
    rig.run(rig.count);
    EXPECT_NEAR(rig.value, 1.0f, 1e-4f) << "the segment still ends at the top";
    EXPECT_EQ(rig.module.speedModulation(), c.speed);
  }
}

// --- Noise and sample and hold ----------------------------------------------------------------

TEST(LfoRandom, TheTableComesFromTheGeneratorItIsGiven) {
  SourceRig<Lfo> rig;
  struct Counting : RandomSource {
    int32_t random15() override { return (next++ * 131 + 7) & 0x7FFF; }
    int32_t next = 0;
  } counting;
  rig.module.setRandomSource(&counting);
  // Entry i must be draw i, reduced to its low eight bits and spread over -1 to +1. Draw 0 is 7,
  // which gives 7 / 255 x 2 - 1, about -0.945.
  for (int32_t i = 0; i < Lfo::kRandomValues; ++i)
    EXPECT_FLOAT_EQ(rig.module.randomValue(i), ((i * 131 + 7) & 0xFF) / 255.0f * 2.0f - 1.0f);
}

TEST(LfoRandom, NoiseAndSampleAndHoldChangeEightTimesPerPeriodWithinRange) {
  // A generator of its own: the LFO's built-in sequence depends on how many LFOs the process
  // made before, which would make the table depend on the order the tests run in.
  struct Sequence : RandomSource {
    int32_t random15() override {
      // Unsigned arithmetic wraps by definition, where a signed product would overflow. The shift
      // binds tighter than the mask: from state 1 the new state is 2745024, whose upper half gives
      // the draw 41.
      state = state * 214013u + 2531011u;
      return static_cast<int32_t>(state >> 16 & 0x7FFF);
    }
    uint32_t state = 1;
  };
  for (int32_t waveform : {Lfo::kNoise, Lfo::kSampleHold}) {
    SourceRig<Lfo> rig;
    Sequence sequence;
    rig.module.setRandomSource(&sequence);
    shape(rig, waveform, 50, 100);
    rig.noteOn();
    // An eighth of 5512.5 steps, in whole steps.
    const int32_t valueSteps = static_cast<int32_t>(kTestControlRate / 8.0);
    EXPECT_EQ(rig.count, valueSteps);
    // 40 periods of 8 values read 320 entries, more than the 256 in the table, so the wrap of the
    // index is covered as well.
    const int32_t periods = 40;
    float low = 1.0f;
    float high = -1.0f;
    int32_t index = rig.module.stage();
    for (int32_t v = 0; v < periods * Lfo::kRandomValuesPerPeriod; ++v) {
      // Target and start are read before the span runs, because its last step calls nextSegment(),
      // which moves the stage on to the next entry.
      const float target = rig.module.randomValue(index);
      const float start = rig.value;
      // Each span must last exactly 689 steps. If the fraction of 689.0625 were carried, one span
      // in 16 would be a step longer and the later readings would slip.
      const std::vector<float> span = rig.run(valueSteps);
      for (size_t k = 0; k < span.size(); ++k) {
        ASSERT_GE(span[k], -1.00001f);
        ASSERT_LE(span[k], 1.00001f);
        if (waveform == Lfo::kSampleHold)
          ASSERT_EQ(span[k], target) << "held";
        else
          ASSERT_NEAR(span[k], start + (target - start) * (k + 1) / valueSteps, 1e-4f);
      }
      low = std::min(low, target);
      high = std::max(high, target);
      index = (index + 1) % Lfo::kRandomValues;
      ASSERT_EQ(rig.module.stage(), index) << "one table entry per eighth of a period";
    }
    // Guards against a table that stays in range merely because its values hardly vary.
    EXPECT_LT(low, -0.8f) << kWaveformNames[waveform];
    EXPECT_GT(high, 0.8f) << kWaveformNames[waveform];
  }
}

// --- Phases -----------------------------------------------------------------------------------

TEST(LfoPhase, SeekingPlacesTheWaveAtThePhase) {
  // A phase on a segment's end lands in the segment that finishes there, with one step left: 0.25
  // gives +1 and count 1, not the start of the fall. Phase 0.9 lies 0.15 into the last quarter, so
  // -1 + 0.15 / 0.25 = -0.4, with 0.1 x 5512.5 = 551 steps left.
  const struct {
    int32_t waveform;
    int32_t symmetry;
    double phase;
    float value;
    int32_t count;  // steps left in the segment (at 1 Hz)
  } cases[] = {
      {Lfo::kTriangle, 50, 0.0, 0.0f, 1378},  {Lfo::kTriangle, 50, 0.125, 0.5f, 689},
      {Lfo::kTriangle, 50, 0.25, 1.0f, 1},    {Lfo::kTriangle, 50, 0.625, -0.5f, 689},
      {Lfo::kTriangle, 50, 0.9, -0.4f, 551},  {Lfo::kSine, 50, 0.05, 0.3f, 275},
      {Lfo::kSawtooth, 50, 0.25, 0.5f, 1378}, {Lfo::kSquare, 25, 0.1, 1.0f, 826},
      {Lfo::kSquare, 25, 0.5, -1.0f, 2756},   {Lfo::kTriangle, 25, 0.125, 1.0f, 1},
      {Lfo::kTriangle, 50, 1.0, 0.0f, 1},     {Lfo::kTriangle, 50, 7.0, 0.0f, 1},
  };
  for (const auto& c : cases) {
    SourceRig<Lfo> rig;
    shape(rig, c.waveform, c.symmetry, 100);
    rig.noteOn();
    // Moves the LFO into the middle of a segment, so the seek has to replace a value, an increment
    // and a count already in use.
    rig.run(333);
    rig.module.setPhase(c.phase);
    EXPECT_NEAR(rig.value, c.value, 1e-5f) << kWaveformNames[c.waveform] << " " << c.phase;
    EXPECT_NEAR(rig.count, c.count, 1) << kWaveformNames[c.waveform] << " " << c.phase;
    // From there the wave goes on as the polyline says.
    const std::vector<float> trace = rig.run(1000);
    // Phases above 1 are expected to act like 1. From there 500 steps lead to 1.0907, which wraps
    // to 0.0907, or 0.363 on the triangle.
    const double p = std::min(c.phase, 1.0) + 500.0 / kTestControlRate;
    EXPECT_NEAR(trace[499], referenceValue(c.waveform, c.symmetry / 100.0, p - std::floor(p)), 2e-3)
        << kWaveformNames[c.waveform] << " " << c.phase;
  }
}

TEST(LfoPhase, SeekingNoiseLandsBetweenTwoTableValues) {
  for (int32_t waveform : {Lfo::kNoise, Lfo::kSampleHold}) {
    for (double phase : {0.0, 0.3, 0.5017, 0.999}) {
      SourceRig<Lfo> rig;
      shape(rig, waveform, 50, 100);
      rig.noteOn();
      rig.module.setPhase(phase);
      // The factor is a hair under 256, so even phase 1 would keep i at 255. Phase 0.3 gives x =
      // 76.8: entry 76, fraction 0.8, stage 77 and about 138 of 689 steps left.
      const double x = phase * 255.999999999744;
      const int32_t i = static_cast<int32_t>(x);
      const float f = static_cast<float>(x - i);
      const float a = rig.module.randomValue(i);
      const float b = rig.module.randomValue(i + 1);
      EXPECT_EQ(rig.module.stage(), (i + 1) % 256);
      // Noise is on the line between the two entries, whereas sample and hold already stands at
      // the later one for the whole span.
      EXPECT_NEAR(rig.value, waveform == Lfo::kNoise ? a + (b - a) * f : b, 1e-5f) << phase;
      EXPECT_NEAR(rig.count, 689 * (1.0f - f), 1.0f) << phase;
      EXPECT_NEAR(rig.run(rig.count).back(), b, 1e-4f) << "the span ends at the next value";
    }
  }
}

TEST(LfoPhase, PhaseIncrementIsCyclesPerControlStep) {
  SourceRig<Lfo> rig;
  shape(rig, Lfo::kSine, 50, 250);
  EXPECT_NEAR(rig.module.phaseIncrement(0), 2.5 / kTestControlRate, 1e-15);
  EXPECT_EQ(rig.module.phaseIncrement(5), 0.0) << "no such set";
  rig.set(Lfo::kWaveform, Lfo::kSampleHold);
  // At eight values per period, 256 values last 32 periods, hence the division by 32.
  EXPECT_NEAR(rig.module.phaseIncrement(0), 2.5 / kTestControlRate / 32.0, 1e-15)
      << "a shared cycle covers all 256 random values";
  // Has its table but no sample rate, a state in which there is no control rate to divide by; the
  // increment must read 0.
  Lfo unrated;
  ParamTable* table = nullptr;
  unrated.buildTable(&table, 1);
  EXPECT_EQ(unrated.phaseIncrement(0), 0.0) << "no sample rate yet";
}

}  // namespace
