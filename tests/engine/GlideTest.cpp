// Glide: start offsets and times of its modes, the line to 0, and the voice telling it the
// previous note (portamento heard in the pitch the voice hands its oscillators).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EngineHarness.h"
#include "LfoRig.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/modulators/Glide.h"

namespace {

using GlideRig = SourceRig<Glide>;

// Glide offsets are in units of 48 semitones: a semitone is 1/48, an octave 12/48 = 0.25, and an
// offset of 1 is four octaves.
constexpr float kSemitone = 1.0f / 48.0f;

TEST(GlideTable, DefinesItsParameters) {
  GlideRig rig;
  EXPECT_EQ(rig.module.typeTag(), 0x4D524730u);
  const struct {
    int32_t index;
    const char* name;
    ParamKind kind;
    int32_t min, max, defaultValue;
    // List texts are entries of four characters each without separators, so the mode's 16
    // characters cover its values 0 to 3. Null for numeric parameters, whose list text is not
    // compared.
    const char* items;
  } rows[] = {
      {Glide::kVersion, "Version", ParamKind::Numeric, 200, 9900, 200, nullptr},
      {Glide::kMode, "Glide Mode", ParamKind::List, 0, 3, 0, "Off BendHeld On "},
      {Glide::kBend, "Bend", ParamKind::Numeric, -48, 48, 0, nullptr},
      {Glide::kTime, "Time", ParamKind::Numeric, 1, 1200, 30, nullptr},
      {Glide::kConstant, "Const", ParamKind::List, 0, 1, 0, "TimeRate"},
  };
  for (const auto& r : rows) {
    const ParamDesc& d = rig.table->at(0, r.index);
    EXPECT_STREQ(d.name(), r.name);
    EXPECT_EQ(d.kind(), r.kind) << r.name;
    EXPECT_EQ(d.min(), r.min) << r.name;
    EXPECT_EQ(d.max(), r.max) << r.name;
    EXPECT_EQ(d.defaultValue(), r.defaultValue) << r.name;
    if (r.items) {
      EXPECT_STREQ(d.listText(), r.items);
    }
  }
  EXPECT_STREQ(rig.table->at(0, Glide::kTime).unit(), "sec");
  EXPECT_STREQ(rig.table->at(0, Glide::kBend).unit(), "semi");
}

TEST(GlideStart, ModesDistancesAndTimes) {
  // Counts are control steps of 8 samples, rounded to the nearest and at least 1: 0.1 s at 44100
  // Hz is 551.25, so 551, and 1 ms is 5.51, so 6. With "Rate" the time is scaled by the distance:
  // 18 semitones at 0.4 s per 48 take 2205 x 0.375 = 826.9, so 827 steps. The start is (previous -
  // note) / 48, limited to 1: from 110 to 20 it would be 1.875.
  const struct {
    const char* what;
    int32_t mode, bend, timeMs, constant;
    int32_t previous;  // -1: none told
    bool otherKeyHeld;
    int32_t note;
    float stolenValue;  // < -2: not stolen
    float start;
    int32_t count;
  } cases[] = {
      {"on, an octave up in 0.1 s", Glide::kOn, 0, 100, 0, 60, false, 72, -9, -0.25f, 551},
      {"on, an octave down", Glide::kOn, 0, 100, 0, 72, false, 60, -9, 0.25f, 551},
      {"rate: 0.4 s per 48 semitones", Glide::kOn, 0, 400, 1, 60, false, 72, -9, -0.25f, 551},
      {"rate: an octave and a half", Glide::kOn, 0, 400, 1, 60, false, 78, -9, -0.375f, 827},
      {"rate with no distance", Glide::kOn, 0, 400, 1, 64, false, 64, -9, 0.0f, 1},
      {"the shortest time", Glide::kOn, 0, 1, 0, 60, false, 62, -9, -2 * kSemitone, 6},
      {"no previous note", Glide::kOn, 0, 100, 0, -1, false, 72, -9, 0.0f, 551},
      {"more than 4 octaves", Glide::kOn, 0, 100, 0, 110, false, 20, -9, 1.0f, 551},
      {"a stolen voice adds its offset", Glide::kOn, 0, 100, 0, 60, false, 72, -0.1f, -0.35f, 551},
      {"bend +12", Glide::kBendMode, 12, 30, 0, 60, false, 72, -9, 0.25f, 165},
      {"bend -48, whatever came before", Glide::kBendMode, -48, 30, 0, 40, true, 72, 0.3f, -1.0f,
       165},
      {"bend ignores the rate", Glide::kBendMode, 12, 400, 1, 60, false, 60, -9, 0.25f, 2205},
      {"held, detached", Glide::kHeld, 0, 100, 0, 60, false, 72, -9, 0.0f, 551},
      {"held, legato", Glide::kHeld, 0, 100, 0, 60, true, 72, -9, -0.25f, 551},
      {"held, legato, rate", Glide::kHeld, 0, 400, 1, 60, true, 66, -9, -0.125f, 276},
      {"off", Glide::kOff, 12, 100, 0, 60, true, 72, -0.1f, 0.0f, 551},
  };
  for (const auto& c : cases) {
    GlideRig rig;
    rig.set(Glide::kMode, c.mode);
    rig.set(Glide::kBend, c.bend);
    rig.set(Glide::kTime, c.timeMs);
    rig.set(Glide::kConstant, c.constant);
    // Told before the note-on, which works out its start from it. With -1 the call is left out,
    // and the glide then starts at 0 but still counts its full time.
    if (c.previous >= 0) rig.module.setPreviousNote(0, c.previous, c.otherKeyHeld);
    const bool stolen = c.stolenValue > -2.0f;
    // A stolen voice leaves its current offset in the output, where the note-on finds it: -0.1
    // plus the new -0.25 starts at -0.35. The Bend and Off cases expect no trace of it.
    if (stolen) rig.value = c.stolenValue;
    rig.noteOn(stolen, false, c.note);
    EXPECT_NEAR(rig.value, c.start, 1e-6f) << c.what;
    EXPECT_EQ(rig.count, c.count) << c.what;
    // Each step adds the same amount, 0.25 / 551 for an octave up in 0.1 s, so the line meets 0 on
    // the last counted step.
    EXPECT_NEAR(rig.increment, -c.start / c.count, 1e-9f) << c.what;
    EXPECT_FALSE(rig.module.isIdle()) << c.what;

    // A straight line to 0, where it stays.
    const std::vector<float> trace = rig.run(c.count + 100);
    // Entry k is the value after k + 1 steps: trace[0] is already one increment on, and
    // trace[count - 1] is 0.
    for (int32_t k = 0; k < c.count; ++k)
      ASSERT_NEAR(trace[k], c.start * (1.0f - static_cast<float>(k + 1) / c.count), 1e-5f)
          << c.what << " step " << k;
    for (size_t k = c.count; k < trace.size(); ++k) ASSERT_NEAR(trace[k], 0.0f, 1e-5f) << c.what;
    // Once the line has ended the increment has to be exactly 0, not merely small, or the pitch
    // would drift during a long note.
    EXPECT_EQ(rig.count, kNeverCount) << c.what;
    EXPECT_EQ(rig.increment, 0.0f) << c.what;
  }
}

TEST(GlideStart, PreviousNotesAreKeptPerInstrument) {
  GlideRig rig;
  rig.module.setPreviousNote(0, 50, true);
  rig.module.setPreviousNote(7, 70, false);  // clamped to instrument 1
  EXPECT_EQ(rig.module.previousNote(0), 50);
  EXPECT_TRUE(rig.module.otherKeyHeld(0));
  EXPECT_EQ(rig.module.previousNote(1), 70);
  EXPECT_FALSE(rig.module.otherKeyHeld(1));
  // An index below the range falls to instrument 0, as one above it falls to the last.
  EXPECT_EQ(rig.module.previousNote(-3), 50);
}

TEST(GlideStart, NothingHappensWithoutWiredOutputs) {
  // The bare module is given no outputs, so the note-on and the segment have to do without them.
  // It stays idle, whereas the wired cases above are busy after the note-on even in mode Off.
  Glide glide;
  ParamTable* table = nullptr;
  glide.buildTable(&table, 1);
  glide.setSampleRate(kTestSampleRate);
  glide.setValue(0, Glide::kMode, Glide::kOn);
  glide.setPreviousNote(0, 60, false);
  glide.noteOn(0, NoteEvent{72, 100}, false, false);
  glide.nextSegment();
  EXPECT_TRUE(glide.isIdle());
}

// --- In the voice -----------------------------------------------------------------------------

class GlideVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<EngineHarness>(kTestSampleRate);
    // The shared streams are written by the per-voice chain; lanes keep a column per voice.
    h->instrument().setLaneWidth(lanes::kScalarLanes);
    // The settings go in through voice 0 but must govern whichever slot plays the gliding note:
    // while 60 is held, 67 sounds in another slot.
    h->setParam(h->voiceAt(0).glide(), Glide::kMode, Glide::kOn);
    h->setParam(h->voiceAt(0).glide(), Glide::kTime, 100);
    // With a release of 1 ms, a render of 4410 samples (0.1 s) is ample to free the voice, so the
    // next note starts detached.
    h->setParam(h->ampEnvelope(), Envelope::kReleaseTime, 1);
  }
  // The slot that plays `note`, or -1.
  int32_t slotOf(int32_t note) const {
    for (int32_t slot : h->soundingSlots())
      if (h->voiceAt(slot).note().note == note) return slot;
    return -1;
  }
  float glideOf(int32_t note) {
    const int32_t slot = slotOf(note);
    // 99 is far from every expected offset, so a note without a slot fails the comparison instead
    // of indexing a voice with -1.
    return slot < 0 ? 99.0f : h->voiceAt(slot).generatorValue(OrbexVoice::kGlideGenerator);
  }

  std::unique_ptr<EngineHarness> h;
};

TEST_F(GlideVoiceTest, ANewNoteGlidesFromThePreviousPitch) {
  h->noteOn(60, 100);
  h->render(64);
  EXPECT_NEAR(glideOf(60), 0.0f, 1e-6f) << "the first note has nothing to glide from";
  h->noteOff(60);
  h->render(4410);
  ASSERT_EQ(slotOf(60), -1) << "released and freed";

  // The voice of 60 is gone by now, so the starting pitch has to come from a remembered note, not
  // from a sounding voice.
  h->noteOn(72, 100);
  h->render(8);
  // One control step into the glide: 12 semitones below, and rising 0.25 / 551 per step.
  EXPECT_NEAR(glideOf(72), -0.25f + 0.25f / 551, 1e-6f);
  EXPECT_NEAR(h->stream(OrbexVoice::kPitch1Stream)[0], -0.25f + 0.25f / 551, 1e-5f)
      << "the glide reaches the oscillators' pitch";
  // With these, 276 of the 551 steps are done, which leaves -0.25 x 275 / 551 = -0.1248. The 400
  // steps further below run past the end of the line.
  h->render(8 * 275);
  EXPECT_NEAR(glideOf(72), -0.25f * (1.0f - 276.0f / 551), 1e-5f);
  h->render(8 * 400);
  EXPECT_NEAR(glideOf(72), 0.0f, 1e-5f);
  EXPECT_NEAR(h->stream(OrbexVoice::kPitch1Stream)[0], 0.0f, 1e-5f);
}

TEST_F(GlideVoiceTest, HeldGlidesOnlyWhileTheOtherKeyIsDown) {
  h->setParam(h->voiceAt(0).glide(), Glide::kMode, Glide::kHeld);
  h->noteOn(60, 100);
  h->render(64);
  h->noteOn(67, 100);  // 60 still down: legato
  h->render(8);
  // Seven semitones are 7 / 48 = 0.1458, and one step has taken off 1 / 551 of that.
  EXPECT_NEAR(glideOf(67), -7 * kSemitone + 7 * kSemitone / 551, 1e-6f);

  h->noteOff(60);
  h->noteOff(67);
  h->render(4410);
  // 67 came before, but no key is down any more, so Held starts 72 at its own pitch.
  h->noteOn(72, 100);  // detached
  h->render(8);
  EXPECT_NEAR(glideOf(72), 0.0f, 1e-6f);
}

}  // namespace
