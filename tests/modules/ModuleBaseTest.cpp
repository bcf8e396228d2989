/*
 * Drives ModuleBase through a small concrete module and checks what a derived module kind can rely
 * on: a shared parameter table, change notifications, tempo, velocity and key scaling, pitch,
 * forwarding and buses. Tests that need parameters pass buildTable a cell that starts as null; the
 * first module to arrive defines the table there and a later one adopts it. startNote sets the
 * instrument and the note that applyVelocity, applyKeyTracking and currentBus work from, so it has
 * to come before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/ModuleBase.h"
#include "modules/TypeTag.h"

namespace {

// A per-instrument module kind with a pitch section, counting its definitions and notifications.
class TestModule : public ModuleBase {
 public:
  enum { kVersion, kTrack, kOctave, kSemitone, kCent, kCount };
  static int definitions;

  uint32_t typeTag() const override { return ::typeTag("TST0"); }
  // adoptTable answers false when the cell already holds a finished table, so the rows are defined
  // once and the counter tells real definitions from adoptions. Filling row 0 is enough, because
  // finalize gives the other instruments their copies; it must therefore come after the last
  // definition.
  void buildTable(ParamTable** cell, int32_t instruments) override {
    if (!adoptTable(cell, instruments, kCount)) return;
    ++definitions;
    ParamDesc* row = table_->row(0);
    row[kVersion].defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
    row[kTrack].defineOnOff("Track", 1);
    row[kOctave].defineNumeric("Octave", "", 0.0f, -4, 4, 0, 0, 0);
    row[kSemitone].defineNumeric("Semitone", "", 0.0f, -12, 12, 0, 0, 0);
    row[kCent].defineNumeric("Cent", "", 0.0f, -10000, 10000, 2, 0, 0);
    table_->finalize();
  }
  void parameterChanged(int32_t index) override { changes.push_back(index); }
  // Runs when the sample rate is set. A rate below 22000 leaves the module not ready, which a test
  // uses to hold notifications back.
  bool activate() override {
    ready_ = getSampleRate() >= 22000.0f;
    return ready_;
  }
  float velocity() const { return velocityFactor_; }
  std::vector<int32_t> changes;
};
int TestModule::definitions = 0;

class EqualTemperament : public TuningSource {
 public:
  float frequencyOfNote(float note) const override {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
  }
  int32_t notesPerOctave() const override { return 12; }
};

TEST(ModuleBase, SecondInstanceSharesTheFinishedTable) {
  ParamTable* cell = nullptr;
  // The counter is static and other tests build tables too, so it has to start from zero here.
  TestModule::definitions = 0;
  auto first = std::make_unique<TestModule>();
  first->buildTable(&cell, 2);
  {
    TestModule second;
    second.buildTable(&cell, 2);
    EXPECT_EQ(second.table(), first->table());
    second.setValue(1, TestModule::kOctave, 2);
  }
  EXPECT_EQ(TestModule::definitions, 1);
  EXPECT_EQ(first->value(1, TestModule::kOctave), 2);  // table survives the second instance
}

// A change is reported only if the module is ready and the change belongs to the instrument of the
// last startNote. The Octave change made while not ready is not replayed by its index: becoming
// ready reports -1 once instead, so a module has to take -1 as a cue to refresh everything.
TEST(ModuleBase, NotificationsReachOnlyAReadyModuleOfTheCurrentInstrument) {
  ParamTable* cell = nullptr;
  TestModule module;
  module.buildTable(&cell, 2);
  module.setSampleRate(11025.0f);  // refused by activate
  module.startNote(0, NoteEvent{60, 100}, false);
  module.setValue(0, TestModule::kOctave, 1);
  EXPECT_TRUE(module.changes.empty());

  module.setSampleRate(44100.0f);
  EXPECT_EQ(module.changes, std::vector<int32_t>{-1});
  module.changes.clear();
  module.setValue(1, TestModule::kOctave, 1);
  EXPECT_TRUE(module.changes.empty());
  module.setValue(0, TestModule::kSemitone, 3);
  EXPECT_EQ(module.changes, std::vector<int32_t>{TestModule::kSemitone});
}

// A tempo of 10 is refused and 120 is in force, while 10.5 is taken. Note length indices run from
// -12 to 26, and one outside gives the neutral length 1. At 120 beats per minute a beat lasts half
// a second, so index 7, at 2 Hz, is one beat; index 1 is four beats, which at 48000 Hz makes 2 s
// or 96000 samples.
TEST(ModuleBase, TempoAndNoteLengths) {
  TestModule module;
  module.setTempo(10.0f);
  EXPECT_FLOAT_EQ(module.getTempo(), 120.0f);
  module.setTempo(10.5f);
  EXPECT_FLOAT_EQ(module.getTempo(), 10.5f);
  module.setTempo(120.0f);
  EXPECT_FLOAT_EQ(ModuleBase::noteLength(-13), 1.0f);
  EXPECT_FLOAT_EQ(ModuleBase::noteLength(27), 1.0f);
  EXPECT_FLOAT_EQ(ModuleBase::noteLength(-12), 96.0f);
  EXPECT_FLOAT_EQ(ModuleBase::noteLength(26), 3.75f);
  EXPECT_FLOAT_EQ(module.syncFrequency(7), 2.0f);
  module.setSampleRate(48000.0f);
  EXPECT_FLOAT_EQ(module.syncSamples(1), 96000.0f);
}

struct VelocityCase {
  int32_t velocity;
  float amount, factor;
};

TEST(ModuleBase, VelocityScaling) {
  ParamTable* cell = nullptr;
  TestModule module;
  module.buildTable(&cell, 1);
  // Changing the sign of the amount inverts the factor: 4.02 becomes 1/4.02 and 0.25 becomes 4.
  // The last case shows that the amount is not a plain exponent, since 0.25 squared is 0.0625,
  // well outside the tolerance of 0.02 around 0.
  const VelocityCase cases[] = {{127, 0.0f, 1.0f},       {127, 1.0f, 4.02f}, {0, 1.0f, 0.25f},
                                {127, -1.0f, 1 / 4.02f}, {0, -1.0f, 4.0f},   {0, 2.0f, 0.0f}};
  for (const VelocityCase& c : cases) {
    module.startNote(0, NoteEvent{60, c.velocity}, false);
    float x = 1.0f;
    module.applyVelocity(x, c.amount);
    EXPECT_NEAR(x, c.factor, 0.02f) << c.velocity << " " << c.amount;
  }
}

TEST(ModuleBase, KeyTrackingFollowsTheReferenceNote) {
  ParamTable* cell = nullptr;
  TestModule module;
  module.buildTable(&cell, 1);
  module.setReferenceNote(200);
  module.startNote(0, NoteEvent{96 + 12, 100}, false);
  float x = 1.0f;
  module.applyKeyTracking(x, 1.0f);
  EXPECT_NEAR(x, 2.0f, 1e-5f);  // reference clamped to 96, one octave above
}

TEST(ModuleBase, PitchGoesThroughTheTuning) {
  ParamTable* cell = nullptr;
  TestModule module;
  module.buildTable(&cell, 1);
  module.startNote(0, NoteEvent{69, 100}, false);
  // Without a tuning source the answer is the fixed note 60, whatever note was asked for.
  EXPECT_EQ(module.pitchNote(69, TestModule::kTrack, TestModule::kOctave, TestModule::kSemitone),
            60);  // no tuning module

  EqualTemperament tuning;
  module.setTuning(&tuning);
  module.setValue(0, TestModule::kOctave, 1);
  module.setValue(0, TestModule::kSemitone, -2);
  // Cent keeps two decimals, so 5000 means 50 cents, half a semitone. The note becomes 69 + 12 - 2
  // = 79, and the frequency adds the half: 79.5 lies 10.5 semitones above 440 Hz.
  module.setValue(0, TestModule::kCent, 5000);
  EXPECT_EQ(module.pitchNote(69, TestModule::kTrack, TestModule::kOctave, TestModule::kSemitone),
            79);
  EXPECT_NEAR(module.pitchFrequency(69, TestModule::kTrack, TestModule::kOctave,
                                    TestModule::kSemitone, TestModule::kCent),
              440.0f * std::exp2(10.5f / 12.0f), 0.01f);
  module.setValue(0, TestModule::kTrack, 0);
  // With Track off the played note drops out and the base is note 24. An index of -1 means that
  // the module has no such parameter, so nothing is added for it.
  EXPECT_EQ(module.pitchNote(69, TestModule::kTrack, -1, -1), 24);
  module.setValue(0, TestModule::kOctave, 4);
  module.setValue(0, TestModule::kTrack, 1);
  // 120 plus four octaves would be 168, beyond the last MIDI note.
  EXPECT_NEAR(module.pitchFrequency(120, -1, TestModule::kOctave, -1, -1),
              tuning.frequencyOfNote(127.0f), 0.01f);  // clamped to note 127
}

TEST(ModuleBase, ForwardingAndMissingTable) {
  ParamTable* cellA = nullptr;
  TestModule source;
  source.buildTable(&cellA, 1);
  source.setValue(0, TestModule::kOctave, 4);
  TestModule unbuilt;
  EXPECT_EQ(unbuilt.value(0, 0), 0);
  EXPECT_STREQ(unbuilt.namePtr(0, 0), "");
  unbuilt.setValue(0, 0, 5);  // nothing to set, nothing breaks

  // A second cell gives the target a table of its own, so its Octave can become 4 only by
  // forwarding. A filter of -1 lets the value through.
  ParamTable* cellB = nullptr;
  struct Other : TestModule {
    uint32_t typeTag() const override { return ::typeTag("TST1"); }
  } target;
  target.buildTable(&cellB, 1);
  source.forwardParameter(0, 3, TestModule::kOctave, &target, TestModule::kOctave);
  EXPECT_EQ(target.value(0, TestModule::kOctave), 0);  // filter does not match
  source.forwardParameter(0, -1, TestModule::kOctave, &target, TestModule::kOctave);
  EXPECT_EQ(target.value(0, TestModule::kOctave), 4);
}

TEST(ModuleBase, BusesAndModulationInputs) {
  ParamTable* cell = nullptr;
  TestModule module;
  module.buildTable(&cell, 2);
  // The samples are never read; the buffers serve only as addresses to compare.
  float left[4], right[4];
  module.setInstrumentBus(1, 0, left);
  module.setInstrumentBus(1, 1, right);
  module.setSharedBus(5, left);
  EXPECT_EQ(module.sharedBus(2), left);
  EXPECT_TRUE(module.isSharedMono());
  *module.modulationInput(3) = 1.0f;
  // Index 16 is past the last input and answers null, so a caller has to check before writing
  // through the pointer.
  EXPECT_EQ(module.modulationInput(16), nullptr);
  module.startNote(1, NoteEvent{60, 64}, false);
  // The 1.0 written before the note started is gone: a new note begins with the input at zero.
  EXPECT_EQ(*module.modulationInput(3), 0.0f);
  EXPECT_EQ(module.currentBus(0), left);
  EXPECT_FALSE(module.isOutputMono());
  // Output counts as mono when both sides of the current instrument point to the same buffer.
  module.setInstrumentBus(1, 1, left);
  EXPECT_TRUE(module.isOutputMono());
}

}  // namespace
