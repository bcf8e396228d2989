/*
 * Runs an envelope generator without a voice or audio and checks stage lengths, levels and
 * transitions in control steps. A small rig holds the value, increment and count that the envelope
 * writes through pointers, and the rig does the integrating between calls. Parameters are set
 * first, then a note starts, then the tests step through a stage and compare the number of steps,
 * or the value reached, with figures worked out from milliseconds. Most expected lengths follow
 * from 5512.5 control steps per second, truncated to whole steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/modulators/Envelope.h"

namespace {

// One envelope driven the way a voice drives it: the value grows by the increment at every
// control step, and the generator is called again when its count runs out.
class EnvelopeRig {
 public:
  // The envelope gets the addresses of this rig's own members, so a rig has to stay where it was
  // built: a copy's envelope would still point at the first rig's value, increment and count.
  explicit EnvelopeRig(float sampleRate = 44100.0f) {
    envelope.buildTable(&table, 1);
    envelope.setSampleRate(sampleRate);
    envelope.setOutputs(&value, &increment, &count);
  }
  ~EnvelopeRig() = default;

  void set(int32_t index, int32_t v) { envelope.setValue(0, index, v); }
  // The defaults are a plain new note. Note 60 is neutral for the pitch scale, so tests that leave
  // the note out measure unscaled times.
  void noteOn(int32_t note = 60, int32_t velocity = 100, bool stolen = false, bool legato = false) {
    envelope.noteOn(0, NoteEvent{note, velocity}, stolen, legato);
  }
  void noteOff() { envelope.noteOff(0, NoteEvent{60, 0}); }
  // The increment is added before the count is checked, so a segment with count N gets exactly N
  // additions and its last one lands before the next segment is planned.
  void step() {
    value += increment;
    if (--count < 1) envelope.nextSegment();
  }
  // Steps while the envelope is in `stage`; returns how many.
  int32_t stepsIn(int32_t stage, int32_t limit = 2000000) {
    // Returns 0 if the envelope is in another stage at the call. The idle test ends the loop after
    // a release whatever stage is then reported, and the limit ends it in a stage that has no end
    // of its own, such as a held sustain.
    int32_t steps = 0;
    while (envelope.stage() == stage && !envelope.isIdle() && steps < limit) {
      step();
      ++steps;
    }
    return steps;
  }
  void stepFor(int32_t steps) {
    for (int32_t i = 0; i < steps; ++i) step();
  }

  ParamTable* table = nullptr;  // owned by the envelope
  Envelope envelope;
  float value = 0.0f;
  float increment = 0.0f;
  int32_t count = 0;
};

// One control step covers 8 samples.
constexpr float kControlRate = 44100.0f / 8.0f;  // 5512.5 steps per second

TEST(Envelope, ParameterTableMatchesTheDefinition) {
  // Nothing is set on this rig, so value() below reads each parameter's default.
  EnvelopeRig rig;
  const struct {
    int32_t index;
    const char* name;
    int32_t min, max, defaultValue;
  } rows[] = {
      {Envelope::kVersion, "Version", 200, 9900, 200},
      {Envelope::kAttackTime, "A Time", 1, 10000, 1},
      {Envelope::kDecayTime, "D Time", 1, 10000, 1},
      {Envelope::kSustainLevel, "S Level", 0, 1000, 1000},
      {Envelope::kFadeTime, "F Time", -1000, 1000, 0},
      {Envelope::kReleaseTime, "R Time", 1, 10000, 4},
      {Envelope::kPitchScale, "Pitch Scal", -100, 100, 0},
      {Envelope::kVelocityScale, "Veloc.Scal", -100, 100, 0},
      {Envelope::kVelocityAttack, "Velocity Attack", 0, 1, 1},
      {Envelope::kLogDecay, "Log Decay", 0, 1, 1},
  };
  for (const auto& row : rows) {
    const ParamDesc& p = rig.table->at(0, row.index);
    EXPECT_STREQ(p.name(), row.name);
    EXPECT_EQ(p.min(), row.min) << row.name;
    EXPECT_EQ(p.max(), row.max) << row.name;
    EXPECT_EQ(p.value(), row.defaultValue) << row.name;
  }
  EXPECT_EQ(rig.envelope.typeTag(), 0x4D453033u);
  EXPECT_FLOAT_EQ(rig.table->at(0, Envelope::kAttackTime).curve(), 4.0f);
}

// Stage lengths in control steps are int(seconds x control rate), at least 1.
TEST(Envelope, StagesLastTheirTimeInControlSteps) {
  // Several times do not come out whole, to pin truncation against rounding: 37 ms is 203.96 steps
  // and must give 203, and 999 ms is 5506.99 and must give 5506.
  const struct {
    int32_t attack, decay, release;  // milliseconds (the parameters' integer values)
    bool logDecay;
  } cases[] = {
      {1, 1, 4, true},          {1, 1, 4, false},       {10, 250, 100, false},
      {1000, 1000, 500, false}, {37, 999, 1234, false}, {250, 500, 50, true},
  };
  for (const auto& c : cases) {
    EnvelopeRig rig;
    rig.set(Envelope::kAttackTime, c.attack);
    rig.set(Envelope::kDecayTime, c.decay);
    // Sustain is in thousandths, so 500 is a level of 0.5 and the decay has a real distance to
    // fall, curved or straight.
    rig.set(Envelope::kSustainLevel, 500);
    rig.set(Envelope::kReleaseTime, c.release);
    rig.set(Envelope::kLogDecay, c.logDecay ? 1 : 0);
    rig.noteOn();
    const auto expected = [](int32_t ms) {
      return std::max(static_cast<int32_t>(ms * 0.001f * kControlRate), 1);
    };
    EXPECT_EQ(rig.stepsIn(Envelope::kAttack), expected(c.attack)) << c.attack;
    EXPECT_EQ(rig.stepsIn(Envelope::kDecay), expected(c.decay)) << c.decay;
    EXPECT_NEAR(rig.value, 0.5f, 1e-3f);
    // With no fade set, a further 100 steps must change neither the stage nor the level.
    rig.stepFor(100);
    EXPECT_EQ(rig.envelope.stage(), Envelope::kSustain);
    EXPECT_NEAR(rig.value, 0.5f, 1e-3f);
    rig.noteOff();
    EXPECT_EQ(rig.stepsIn(Envelope::kRelease), expected(c.release)) << c.release;
    EXPECT_TRUE(rig.envelope.isIdle());
    // An exact comparison: the rounding error of many summed increments must not be left in the
    // value once the envelope is idle.
    EXPECT_EQ(rig.value, 0.0f);
  }
}

// The default attack is 1 ms, and 0.001 x 5512.5 = 5.51 truncates to 5. The count is already set
// when noteOn returns, before any step.
TEST(Envelope, ShortestAttackIsFiveStepsAt44100) {
  EnvelopeRig rig;
  rig.noteOn();
  EXPECT_EQ(rig.count, 5);
  EXPECT_EQ(rig.stepsIn(Envelope::kAttack), 5);
  EXPECT_NEAR(rig.value, 1.0f, 1e-5f);
}

// Log Decay is on by default, which is what makes this decay curved.
TEST(Envelope, CurvedDecayIsPlannedInSegments) {
  EnvelopeRig rig;
  rig.set(Envelope::kAttackTime, 1);
  rig.set(Envelope::kDecayTime, 1000);
  rig.set(Envelope::kSustainLevel, 500);
  rig.noteOn();
  // The attack has to run out first, because the segments read below belong to the decay's plan.
  rig.stepsIn(Envelope::kAttack);
  ASSERT_EQ(rig.envelope.stage(), Envelope::kDecay);
  // 5512 steps in segments of 68: int(5512 / 68 + 0.5) = 81, clamped to 32.
  ASSERT_EQ(rig.envelope.segmentCount(), 32);
  // 5512 / 32 = 172.25, so the segments cannot all be equally long, yet together they must fill
  // the stage without losing a step.
  int32_t total = 0;
  for (int32_t i = 0; i < 32; ++i) total += rig.envelope.segment(i).steps;
  EXPECT_EQ(total, 5512);
  EXPECT_NEAR(rig.envelope.segment(31).level, 0.5f, 1e-6f);
  // Segment ends lie on 1 - |1 - t|^(1 / 0.33): a third of the way down after an eighth of
  // the time. The integrated value meets every planned end.
  for (int32_t i = 0; i < 32; ++i) {
    // Segment i ends at t = (i + 1) / 32, and the fall is scaled by the 0.5 between full level and
    // sustain. For i = 3, t = 0.125 and 0.875^(1 / 0.33) = 0.667, so the level is 1 - 0.5 x 0.333
    // = 0.833.
    const double t = (i + 1) / 32.0;
    EXPECT_NEAR(rig.envelope.segment(i).level, 1.0 - 0.5 * (1.0 - std::pow(1.0 - t, 1 / 0.33)),
                1e-5)
        << i;
  }
  int32_t firstEighth = 0;
  // Four of 32 segments make an eighth of the time. Their own step counts are summed because the
  // lengths may differ.
  for (int32_t i = 0; i < 4; ++i) firstEighth += rig.envelope.segment(i).steps;
  rig.stepFor(firstEighth);
  EXPECT_NEAR(rig.value, rig.envelope.segment(3).level, 1e-5f);
  EXPECT_NEAR(rig.value, 1.0f - 0.5f * 0.333f, 1e-3f);
  rig.stepsIn(Envelope::kDecay);
  EXPECT_NEAR(rig.value, 0.5f, 1e-4f);
}

// The default sustain is 1.0, so the decay starts and ends at the same level and there is no curve
// to split up. It still lasts its whole 5512 steps.
TEST(Envelope, DecayToFullSustainIsOneSegment) {
  EnvelopeRig rig;
  rig.set(Envelope::kDecayTime, 1000);
  rig.noteOn();
  rig.stepsIn(Envelope::kAttack);
  EXPECT_EQ(rig.envelope.segmentCount(), 1);
  EXPECT_EQ(rig.count, 5512);
}

TEST(Envelope, FadeRisesOrFallsAfterTheDecay) {
  {
    EnvelopeRig rig;  // +2.00: to 1.0 over 8.01 s
    rig.set(Envelope::kSustainLevel, 200);
    rig.set(Envelope::kFadeTime, 200);
    rig.set(Envelope::kLogDecay, 0);
    rig.noteOn();
    rig.stepsIn(Envelope::kAttack);
    rig.stepsIn(Envelope::kDecay);
    EXPECT_NEAR(rig.value, 0.2f, 1e-4f);
    // 8.01 x 5512.5 = 44155.1, so 44155 steps.
    const int32_t fade = static_cast<int32_t>(8.01f * kControlRate);
    EXPECT_EQ(rig.count, fade);
    // The extra 1000 steps show that the value stays at 1.0 after the fade instead of climbing on.
    // The fade counts as part of the sustain stage.
    rig.stepFor(fade + 1000);
    EXPECT_EQ(rig.envelope.stage(), Envelope::kSustain);
    EXPECT_NEAR(rig.value, 1.0f, 1e-3f);
  }
  {
    EnvelopeRig rig;  // -10.00: to 0 in 0.01 s, then silent but held
    rig.set(Envelope::kFadeTime, -1000);
    rig.noteOn();
    rig.stepsIn(Envelope::kAttack);
    rig.stepsIn(Envelope::kDecay);
    // 0.01 x 5512.5 = 55.1, so 55 steps.
    EXPECT_EQ(rig.count, static_cast<int32_t>(0.01f * kControlRate));
    rig.stepFor(20000);
    EXPECT_NEAR(rig.value, 0.0f, 1e-4f);
    // Level 0 is not the end of the note: the envelope becomes idle through the note-off and its
    // release.
    EXPECT_FALSE(rig.envelope.isIdle());
    rig.noteOff();
    rig.stepsIn(Envelope::kRelease);
    EXPECT_TRUE(rig.envelope.isIdle());
  }
}

TEST(Envelope, VelocityScalesTheAttackOrEveryStage) {
  // Plays one note on a fresh rig and returns the steps spent in each stage. The note-off comes
  // just as the decay has ended, so the release is a full one from sustain.
  const auto lengths = [](bool velocityAttack, int32_t scale, int32_t velocity) {
    EnvelopeRig rig;
    rig.set(Envelope::kAttackTime, 1000);
    rig.set(Envelope::kDecayTime, 1000);
    rig.set(Envelope::kSustainLevel, 500);
    rig.set(Envelope::kReleaseTime, 1000);
    rig.set(Envelope::kVelocityScale, scale);
    rig.set(Envelope::kVelocityAttack, velocityAttack ? 1 : 0);
    rig.noteOn(60, velocity);
    std::map<int32_t, int32_t> steps;
    steps[Envelope::kAttack] = rig.stepsIn(Envelope::kAttack);
    steps[Envelope::kDecay] = rig.stepsIn(Envelope::kDecay);
    rig.noteOff();
    steps[Envelope::kRelease] = rig.stepsIn(Envelope::kRelease);
    return steps;
  };
  auto plain = lengths(true, 0, 127);
  auto attackOnly = lengths(true, 100, 127);
  auto everyStage = lengths(false, 100, 127);
  // Plain length over scaled length, so 4 means a stage four times shorter: about 1378 steps
  // instead of 5512.
  const double factor =
      static_cast<double>(plain[Envelope::kAttack]) / attackOnly[Envelope::kAttack];
  EXPECT_NEAR(factor, 4.0, 0.1);
  EXPECT_EQ(attackOnly[Envelope::kDecay], plain[Envelope::kDecay]);
  EXPECT_EQ(attackOnly[Envelope::kRelease], plain[Envelope::kRelease]);
  EXPECT_NEAR(static_cast<double>(everyStage[Envelope::kDecay]) / plain[Envelope::kDecay], 4.0,
              0.1);
  EXPECT_NEAR(static_cast<double>(everyStage[Envelope::kRelease]) / plain[Envelope::kRelease], 4.0,
              0.1);
}

TEST(Envelope, PitchScaleShortensHigherNotes) {
  // At scale 100 an octave halves or doubles the time: note 72 takes about 2756 steps, note 48
  // about 11025. The tolerance of 2 absorbs truncation.
  for (const auto& c : {std::pair<int32_t, double>{72, 0.5}, {48, 2.0}, {60, 1.0}}) {
    EnvelopeRig rig;
    rig.set(Envelope::kAttackTime, 1000);
    rig.set(Envelope::kPitchScale, 100);
    rig.noteOn(c.first);
    EXPECT_NEAR(rig.stepsIn(Envelope::kAttack), 5512 * c.second, 2) << c.first;
  }
}

TEST(Envelope, EarlyReleaseRunsAtFullLevelSpeed) {
  for (bool logDecay : {false, true}) {
    EnvelopeRig rig;
    rig.set(Envelope::kAttackTime, 1000);
    rig.set(Envelope::kReleaseTime, 1000);
    rig.set(Envelope::kLogDecay, logDecay ? 1 : 0);
    rig.noteOn();
    while (rig.value < 0.5f) rig.step();
    const float reached = rig.value;
    rig.noteOff();
    EXPECT_TRUE(rig.envelope.releasedEarly());
    EXPECT_NEAR(rig.value, reached, 1e-6f) << "no jump at the release";
    const int32_t release = rig.stepsIn(Envelope::kRelease);
    // Falling at the speed of a full-level release, a straight line from about 0.5 needs about
    // half the steps, 2756 of 5512.
    if (!logDecay) {
      EXPECT_NEAR(release, 5512 * reached, 2);
    }
    // A curved release from 0.5 is the lower part of the curve from 1.0: shorter than the whole.
    EXPECT_LT(release, 5512);
    EXPECT_TRUE(rig.envelope.isIdle());
  }
}

TEST(Envelope, ReleaseFromSustainTakesTheWholeReleaseTime) {
  EnvelopeRig rig;
  rig.set(Envelope::kSustainLevel, 300);
  rig.set(Envelope::kReleaseTime, 500);
  rig.set(Envelope::kLogDecay, 0);
  rig.noteOn();
  // Attack and decay take 5 steps each by default, so the note is well into sustain here. That is
  // why even a level of 0.3 gets the full release time, unlike a note released during its attack.
  rig.stepFor(500);
  rig.noteOff();
  EXPECT_FALSE(rig.envelope.releasedEarly());
  EXPECT_EQ(rig.stepsIn(Envelope::kRelease), static_cast<int32_t>(0.5f * kControlRate));
}

TEST(Envelope, StolenNoteStartsFromItsLevelAndLegatoContinues) {
  EnvelopeRig rig;
  rig.set(Envelope::kAttackTime, 1000);
  rig.set(Envelope::kLogDecay, 0);
  rig.noteOn();
  rig.stepFor(2000);
  const float level = rig.value;
  // 2000 of 5512 steps reach about 0.36. A level clearly above 0 is needed to tell continuing from
  // restarting.
  ASSERT_GT(level, 0.3f);
  rig.noteOn(64, 100, true, false);  // stolen: a new attack from the present level
  EXPECT_EQ(rig.envelope.stage(), Envelope::kAttack);
  EXPECT_FLOAT_EQ(rig.value, level);
  // The new attack gets its full time although less than the full distance remains.
  EXPECT_EQ(rig.count, 5512);
  // Moves the count away from 5512, so that a legato note that wrongly restarted the attack would
  // show.
  rig.stepFor(100);
  const int32_t countBefore = rig.count;
  rig.noteOn(67, 100, true, true);  // legato while held: the running stage goes on
  EXPECT_EQ(rig.count, countBefore);
  rig.noteOn(67, 100, false, false);  // a free voice starts from 0
  EXPECT_EQ(rig.value, 0.0f);
}

// No note was started, so the note-off must not begin a release. The count matters because step()
// asks for the next segment as soon as it drops below 1.
TEST(Envelope, NoteOffOfAnIdleEnvelopeOnlyParksTheCount) {
  EnvelopeRig rig;
  rig.noteOff();
  EXPECT_TRUE(rig.envelope.isIdle());
  EXPECT_EQ(rig.count, kNeverCount);
}

// No table, sample rate or outputs are given here, so every call has to cope without them. The
// duration is then 0, not the one-step minimum of a working envelope.
TEST(Envelope, UnwiredOrTablelessEnvelopeDoesNothing) {
  Envelope loose;
  loose.noteOn(0, NoteEvent{60, 100}, false, false);
  loose.nextSegment();
  loose.noteOff(0, NoteEvent{60, 0});
  EXPECT_TRUE(loose.isIdle());
  EXPECT_EQ(loose.stageDuration(Envelope::kAttack), 0);
}

}  // namespace
