/*
 * Checks how an instrument turns queued MIDI messages into voices and controller values. Messages
 * carry a sample offset and wait in the instrument's queue until a block is rendered, so a test
 * typically queues, renders, and then inspects. What happened is read from the harness's log of
 * note calls, from the voice pool's slots and from the instrument's controllers. The tests go from
 * the queue and its two locks through voice stealing, mono play and pedals to controllers, message
 * filtering and the end of a voice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EngineHarness.h"

namespace {

class InstrumentEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { h = std::make_unique<EngineHarness>(44100.0f); }

  // Renders one block of `frames` samples.
  void block(int32_t frames = 64) { h->render(frames, frames); }
  // Swapping empties the harness's log, so a later call returns just what was handled since this
  // one.
  std::vector<EngineHarness::NoteCall> takeCalls() {
    std::vector<EngineHarness::NoteCall> calls;
    calls.swap(h->calls);
    return calls;
  }
  VoiceState state(int32_t slot) const { return h->pool().slot(slot).state; }
  int32_t slotNote(int32_t slot) const { return h->pool().slot(slot).note; }

  std::unique_ptr<EngineHarness> h;
};

// Sorting by offset has to be stable. Note 63 arrives last but comes first, while the three
// messages at 100 keep their arrival order; if the note-off of 61 moved ahead of its note-on, the
// note would be left held.
TEST_F(InstrumentEngineTest, EventsAreHandledAtTheirOffsetsInArrivalOrder) {
  h->noteOn(60, 100, 300);
  h->noteOn(61, 100, 100);
  h->noteOff(61, 100);
  h->noteOn(62, 100, 100);
  h->noteOn(63, 100, 0);
  block(512);
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 5u);
  const struct {
    bool on;
    int32_t note, position;
  } expected[] = {
      {true, 63, 0}, {true, 61, 100}, {false, 61, 100}, {true, 62, 100}, {true, 60, 300}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].on, expected[i].on) << i;
    EXPECT_EQ(calls[i].note, expected[i].note) << i;
    EXPECT_EQ(calls[i].position, expected[i].position) << i;
  }
  EXPECT_EQ(h->instrument().queuedEvents(), 0) << "the queue empties with the block";
}

TEST_F(InstrumentEngineTest, NoteStartsAtItsSampleOffset) {
  h->setParam(h->wavetable(0), WavetableOscillator::kWave1, WavetableOscillator::kSine);
  h->setParam(h->wavetable(0), WavetableOscillator::kBalance, 0);
  h->setParam(h->synGlo(), SynGloIns::kOscBalance, 0);
  h->noteOn(69, 127, 100);
  std::vector<float> left, right;
  h->renderBlock(512, left, right);
  // Sample 100 is the note's first and is itself still 0, hence the inclusive bound; sound is
  // looked for a few samples later, at 104.
  for (int32_t i = 0; i <= 100; ++i) ASSERT_EQ(left[i], 0.0f) << i;
  EXPECT_NE(left[104], 0.0f);
}

// A dense block: more note-ons than may be queued, then more note-offs than the room left.
// Note-ons are refused first; every note-off is handled, so no voice is left held.
TEST_F(InstrumentEngineTest, NoteOffsSurviveAFullQueue) {
  constexpr int32_t kCapacity = InstrumentEngine::kQueueCapacity;
  constexpr int32_t kRoomAfterNoteOns = kCapacity - InstrumentEngine::kNoteOnLimit;
  // The first half fills the room kept above the note-on limit, the second half pushes out one
  // note-on each. With a capacity of 8 and a limit of 6, say, the controller and 5 note-ons are
  // queued, then 4 note-offs come: 2 find room, 2 displace, and 3 note-ons remain (1 + 3 + 4 = 8).
  constexpr int32_t kOffs = 2 * kRoomAfterNoteOns;  // half of them displace note-ons
  constexpr int32_t kOnsQueued = InstrumentEngine::kNoteOnLimit - 1;  // beside the controller
  h->controller(1, 64, 0);
  // Offsets stay below 500, so the note-offs, queued at 500, are handled after all the note-ons.
  for (int32_t i = 0; i < kCapacity; ++i) h->noteOn(i % 128, 100, i % 500);
  EXPECT_EQ(h->instrument().queuedEvents(), InstrumentEngine::kNoteOnLimit);
  for (int32_t i = 0; i < kOffs; ++i) h->noteOff(i % 128, 500);
  EXPECT_EQ(h->instrument().queuedEvents(), kCapacity);
  // Neither message is a note-off, so neither may displace anything, and the count stays at the
  // capacity.
  h->noteOn(60, 100, 511);
  h->controller(1, 0, 511);
  EXPECT_EQ(h->instrument().queuedEvents(), kCapacity) << "a full queue refuses the rest";
  block(512);
  int32_t ons = 0, offs = 0;
  for (const auto& call : takeCalls()) (call.on ? ons : offs) += 1;
  EXPECT_EQ(offs, kOffs) << "every note-off reached the instrument";
  EXPECT_EQ(ons, kOnsQueued - (kOffs - kRoomAfterNoteOns)) << "the latest note-ons made room";
  EXPECT_EQ(h->pool().heldCount(), 0);
}

TEST_F(InstrumentEngineTest, OffsetsPastTheBlockAreHandledAtItsEnd) {
  h->noteOn(60, 100, 1000);
  h->noteOn(61, 100, -5);
  block(64);
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].note, 61);
  EXPECT_EQ(calls[0].position, 0);
  EXPECT_EQ(calls[1].note, 60);
  // 64 is one past the last sample of the block: the late note is handled in this block, not
  // carried into the next one, and 61, moved up from -5 to 0, goes before it.
  EXPECT_EQ(calls[1].position, 64);
}

TEST_F(InstrumentEngineTest, TakenQueueLockKeepsTheBlockAndItsEvents) {
  // Taking the lock here stands for another thread that is busy with the queue. The block then has
  // to give up without waiting and without losing messages.
  ASSERT_TRUE(h->instrument().queueLock().tryAcquire());
  h->noteOn(60, 100, 10);  // waits beside the queue
  h->noteOn(61, 100, 10);
  block(64);
  EXPECT_TRUE(takeCalls().empty()) << "no rendering while the queue is held elsewhere";
  h->instrument().queueLock().release();
  h->noteOn(62, 100, 10);  // arrives after the waiting ones
  block(64);
  const auto calls = takeCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].note, 60);
  EXPECT_EQ(calls[1].note, 61);
  EXPECT_EQ(calls[2].note, 62);
  // The offset is kept as it was given and now counts from the start of the later block.
  EXPECT_EQ(calls[0].position, 10);
}

TEST_F(InstrumentEngineTest, TakenRenderLockSkipsSegmentsButKeepsOffsets) {
  h->noteOn(69, 127, 0);
  block(512);
  ASSERT_TRUE(h->instrument().renderLock().tryAcquire());
  h->noteOn(72, 127, 200);
  std::vector<float> left, right;
  h->renderBlock(512, left, right);
  // Without the render lock the block is silent, but its messages are still handled, at their
  // exact offsets.
  for (float sample : left) ASSERT_EQ(sample, 0.0f);
  const auto calls = takeCalls();
  // The log was not emptied after the first block, so entry 0 is note 69 and entry 1 is note 72.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].position, 200);
  h->instrument().renderLock().release();
  h->renderBlock(512, left, right);
  EXPECT_NE(left[300], 0.0f);
}

TEST_F(InstrumentEngineTest, TwentyFifthNoteStealsAndAllVoicesKeepSounding) {
  // Notes 40 to 63 fill slots 0 to 23 in order, so note 50 sits in slot 10 and the oldest note,
  // 40, in slot 0.
  for (int32_t n = 0; n < 24; ++n) {
    h->noteOn(40 + n, 100);
    block(64);
  }
  EXPECT_EQ(h->notesOn, 24);
  h->noteOn(50, 100);
  block(64);
  EXPECT_EQ(h->instrument().voicesInUse(), 24);
  EXPECT_EQ(slotNote(10), 50) << "the held voice playing the same note";
  h->noteOn(90, 100);
  block(64);
  EXPECT_EQ(slotNote(0), 90) << "otherwise the oldest held voice";
}

TEST_F(InstrumentEngineTest, LoweredPolyphonyFreesTheExcessAtTheNextNote) {
  // Slots 0 to 4 in this order; 62 in slot 1 is released below but still sounds.
  for (int32_t n : {60, 62, 64, 65, 67}) {
    h->noteOn(n, 100);
    block(64);
  }
  h->noteOff(62);
  block(64);
  h->instrument().setPolyphony(2);
  EXPECT_EQ(h->instrument().voicesInUse(), 5) << "nothing happens before the next note";
  h->noteOn(72, 100);
  block(64);
  EXPECT_EQ(h->instrument().voicesInUse(), 2);
  // Slots 0 to 2 (60, the released 62, and 64) are freed, which leaves the two newest. The new
  // note then takes over slot 3 from 65, and 67 keeps slot 4.
  EXPECT_EQ(h->soundingSlots(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(slotNote(3), 72);
  // The "all" setting gives the full number of voices; the other settings tested are the number
  // itself.
  EXPECT_EQ(SynGloIns::polyphonyFor(SynGloIns::kVoicesAll, 24), 24);
  EXPECT_EQ(SynGloIns::polyphonyFor(1, 24), 1);
  EXPECT_EQ(SynGloIns::polyphonyFor(12, 24), 12);
}

class MonoTest : public InstrumentEngineTest {
 protected:
  void SetUp() override {
    InstrumentEngineTest::SetUp();
    h->instrument().setPolyphony(1);
    // A fatal failure in SetUp keeps googletest from running the test body, so no mono test goes
    // on with a polyphonic instrument.
    ASSERT_TRUE(h->instrument().isMono());
  }
};

TEST_F(MonoTest, ReleasingTheNewestKeyReturnsLegatoToThePreviousOne) {
  h->noteOn(60, 100);
  block();
  h->noteOn(64, 40);
  block();
  EXPECT_EQ(slotNote(0), 64);
  // Key 64 was struck with 40, but the lowest key down is 60, struck with 100.
  EXPECT_EQ(h->pool().slot(0).velocity, 100) << "takes the stored velocity of the lowest key";
  EXPECT_TRUE(h->lastStartLegato);
  takeCalls();
  h->noteOff(64);
  block();
  const auto calls = takeCalls();
  ASSERT_GE(calls.size(), 1u);
  // Going back to a key is reported as a note-on of its own. The log was emptied before the
  // release, so this entry cannot be the first press of 60.
  EXPECT_TRUE(calls[0].on);
  EXPECT_EQ(calls[0].note, 60);
  EXPECT_EQ(calls[0].velocity, 100);
  EXPECT_EQ(slotNote(0), 60);
  EXPECT_EQ(state(0), VoiceState::Held);
  EXPECT_TRUE(h->lastStartLegato);
  h->noteOff(60);
  block();
  EXPECT_EQ(state(0), VoiceState::Released) << "releasing the last key ends the note";
  EXPECT_EQ(h->instrument().voicesInUse(), 1);
}

TEST_F(MonoTest, ReleasingAnOlderKeyChangesNothing) {
  h->noteOn(60, 100);
  block();
  h->noteOn(64, 100);
  block();
  h->noteOff(60);
  block();
  EXPECT_EQ(slotNote(0), 64);
  EXPECT_EQ(state(0), VoiceState::Held);
  h->noteOff(64);
  block();
  // The release of 60 must also have taken it off the keys held down; otherwise letting go of 64
  // would return to it and the slot would still be held.
  EXPECT_EQ(state(0), VoiceState::Released);
}

// Keys pressed within one millisecond (as in a render faster than real time) keep their order.
TEST_F(MonoTest, KeysWithinOneMillisecondKeepTheirOrder) {
  // 20 samples are 0.45 ms at 44100 Hz, so a clock in milliseconds could not tell these presses
  // apart. 60 has to count as the newer key, so that its release goes back to 67.
  h->noteOn(67, 90, 0);
  h->noteOn(60, 90, 10);
  h->noteOff(60, 20);
  block(32);
  EXPECT_EQ(slotNote(0), 67);
  EXPECT_EQ(state(0), VoiceState::Held);
}

// The pedal keeps the note sounding, but the key itself is up. When 64 is released later, 60 must
// not be taken for a key to go back to.
TEST_F(MonoTest, PedalHeldKeysDoNotComeBackUnplayed) {
  h->controller(64, 127);
  h->noteOn(60, 100);
  block();
  h->noteOff(60);
  block();
  EXPECT_EQ(state(0), VoiceState::Held) << "held back by the pedal";
  h->controller(64, 0);
  block();
  EXPECT_EQ(state(0), VoiceState::Released);
  h->noteOn(64, 100);
  block();
  takeCalls();
  h->noteOff(64);
  block();
  for (const auto& call : takeCalls()) EXPECT_FALSE(call.on) << "note " << call.note;
  EXPECT_EQ(state(0), VoiceState::Released);
}

TEST_F(InstrumentEngineTest, SustainPedalHoldsNotesUntilReleased) {
  h->controller(64, 31);
  h->noteOn(60, 100);
  h->noteOff(60, 10);
  block();
  EXPECT_EQ(state(0), VoiceState::Released) << "31 is up";
  // 32 is the lowest value that counts as pedal down.
  h->controller(64, 32);
  h->noteOn(62, 100);
  h->noteOn(64, 100);
  block();
  h->noteOff(62);
  h->noteOff(64);
  h->noteOn(62, 100);  // pressed again while held back: a second slot
  block();
  EXPECT_TRUE(h->instrument().sustainPedalDown());
  // Two slots now play 62: with slots free, a repeated note takes a new one instead of the one
  // held back by the pedal.
  EXPECT_EQ(h->pool().heldCount(), 3);
  h->noteOff(62);
  h->controller(64, 31);
  block();
  EXPECT_FALSE(h->instrument().sustainPedalDown());
  EXPECT_EQ(h->pool().heldCount(), 0) << "all held-back notes released together";
}

TEST_F(InstrumentEngineTest, AllNotesOffReleasesHeldAndSustainedNotes) {
  h->noteOn(60, 100);
  h->controller(64, 100);
  h->noteOn(62, 100);
  h->noteOff(62);
  block();
  h->controller(123, 0);
  block();
  EXPECT_EQ(h->pool().heldCount(), 0);
  // The pedal is put up as well, though no controller 64 message said so.
  EXPECT_FALSE(h->instrument().sustainPedalDown());
  EXPECT_EQ(h->instrument().voicesInUse(), 2) << "released voices keep sounding";
}

TEST_F(InstrumentEngineTest, PitchWheelValues) {
  const struct {
    int32_t value14;
    // The value is 2 x value14 / 16383 - 1, which makes both ends exact and leaves the centre,
    // 8192, slightly above 0: 16384 / 16383 - 1 = 0.000061. The target is compared because the
    // smoothed value may still be on its way.
    float expected;
  } cases[] = {{8192, 0.000061039f}, {0, -1.0f}, {16383, 1.0f}, {4096, -0.4999695f}};
  for (const auto& c : cases) {
    h->pitchBend(c.value14);
    block();
    EXPECT_NEAR(h->instrument().controllerTarget(InstrumentEngine::kPitchWheel), c.expected, 1e-6f)
        << c.value14;
  }
}

// A smoothed controller moves towards its target by c = 1000 / rate per 64 samples while the
// instrument is active, and jumps to the target at the end of a chunk while it is not.
TEST_F(InstrumentEngineTest, ControllersAreSmoothedWhileActive) {
  const float c = 1000.0f / 44100.0f;
  h->noteOn(60, 100);
  h->controller(1, 127);
  block(512);
  // 512 samples are 8 steps. Each leaves 1 - c = 0.9773 of the distance, so the wheel has come to
  // 1 - 0.9773^8 = 0.168 of the way.
  EXPECT_NEAR(h->instrument().controllerValue(InstrumentEngine::kModulationWheel),
              1.0f - std::pow(1.0f - c, 8.0f), 1e-5f);
  // The 36 samples left after the first 64 count as a whole step, which makes 10 in total.
  block(100);  // two steps of 64 samples
  EXPECT_NEAR(h->instrument().controllerValue(InstrumentEngine::kModulationWheel),
              1.0f - std::pow(1.0f - c, 10.0f), 1e-5f);

  EngineHarness quiet(44100.0f);
  quiet.render(64, 64);  // no voice: the instrument turns inactive
  ASSERT_FALSE(quiet.instrument().isActive());
  quiet.controller(2, 127);
  quiet.controller(11, 0);
  quiet.render(64, 64);
  // Compared exactly, since a jump leaves no remainder as smoothing would.
  EXPECT_EQ(quiet.instrument().controllerValue(InstrumentEngine::kBreath), 1.0f);
  EXPECT_EQ(quiet.instrument().controllerValue(InstrumentEngine::kExpression), 0.0f);
}

TEST_F(InstrumentEngineTest, UnsmoothedControllersTakeTheirValueAtOnce) {
  h->controller(7, 0);
  h->controller(16, 127);
  h->controller(19, 0);
  block();
  EXPECT_FLOAT_EQ(h->instrument().volumeOffset(), -1.0f);
  // These controllers run from -1 to 1, so 0 gives -1 and 127 gives 1, and their rest value after
  // a panic is 0, not -1.
  EXPECT_FLOAT_EQ(h->instrument().controllerValue(InstrumentEngine::kGeneralPurpose1), 1.0f);
  EXPECT_FLOAT_EQ(h->instrument().controllerValue(InstrumentEngine::kGeneralPurpose4), -1.0f);
  // Takes effect at once, without a block being rendered. Expression goes back to 1, not 0.
  h->instrument().panic();
  EXPECT_EQ(h->instrument().volumeOffset(), 0.0f);
  EXPECT_EQ(h->instrument().controllerValue(InstrumentEngine::kGeneralPurpose1), 0.0f);
  EXPECT_EQ(h->instrument().controllerValue(InstrumentEngine::kExpression), 1.0f);
  EXPECT_EQ(h->instrument().lastNote(), -1);
}

TEST_F(InstrumentEngineTest, RpnZeroSetsThePitchBendRange) {
  struct Message {
    int32_t kind;  // 0xB0 controller or 0x90 note
    int32_t data1, data2;
  };
  const struct {
    const char* what;
    std::vector<Message> messages;
    // 2 semitones is the range before any change, so a 2 here means that the data entry was
    // ignored. Controllers 101 and 100 select the parameter and 6 carries the value. A note
    // between the two halves cancels the selection, a bank select does not.
    int32_t expected;
  } cases[] = {
      {"MSB then LSB", {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}}, 12},
      {"LSB then MSB", {{0xB0, 100, 0}, {0xB0, 101, 0}, {0xB0, 6, 7}}, 7},
      {"bank select MSB between", {{0xB0, 101, 0}, {0xB0, 0, 5}, {0xB0, 100, 0}, {0xB0, 6, 5}}, 5},
      {"note between", {{0xB0, 101, 0}, {0x90, 60, 100}, {0xB0, 100, 0}, {0xB0, 6, 12}}, 2},
      {"other RPN", {{0xB0, 101, 0}, {0xB0, 100, 1}, {0xB0, 6, 12}}, 2},
      {"clamped by the setting", {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 100}}, 24},
      {"data entry alone", {{0xB0, 6, 12}}, 2},
  };
  for (const auto& c : cases) {
    // A new harness for each case, so that a parameter selected by one case cannot make the next
    // one's data entry count.
    EngineHarness fresh(44100.0f);
    for (const auto& m : c.messages)
      fresh.queue(0, static_cast<uint8_t>(m.kind), static_cast<uint8_t>(m.data1),
                  static_cast<uint8_t>(m.data2));
    fresh.render(64, 64);
    EXPECT_EQ(fresh.pitchBendSemitones, c.expected) << c.what;
  }
}

TEST_F(InstrumentEngineTest, MessagesForThePluginAreReported) {
  h->controller(0, 3);
  h->controller(32, 5);
  h->controller(7, 100);
  // The program number keeps its low seven bits: 0x85 & 0x7F = 5.
  h->queue(0, 0xC3, 0x85, 0);
  h->queue(0, 0xFF, 0, 0);
  block();
  // Controller 32 alone makes the request and gives its number: the 3 from controller 0 is not
  // combined into it.
  EXPECT_EQ(h->bankRequests, (std::vector<int32_t>{5}));
  EXPECT_EQ(h->programRequests, (std::vector<int32_t>{5}));
  EXPECT_EQ(h->controllersSeen, (std::vector<int32_t>{7})) << "CC 0 and 32 are not passed on";
  EXPECT_EQ(h->systemMessages, (std::vector<int32_t>{0xFF}));
}

TEST_F(InstrumentEngineTest, NotesOutsideTheInstrumentsRangesAreIgnored) {
  h->receiveChannel = 3;
  h->noteOn(60, 100, 0, 2);
  h->noteOn(61, 100, 0, 3);
  block();
  EXPECT_EQ(h->instrument().voicesInUse(), 1);
  // From here each note fails on one condition: 80 is above the range, 62 comes while muted, and
  // 63 is in range and unmuted but meets a disabled instrument.
  h->noteHi = 70;
  h->noteOn(80, 100, 0, 3);
  h->mute = true;
  h->noteOn(62, 100, 0, 3);
  block();
  EXPECT_EQ(h->instrument().voicesInUse(), 1);
  h->instrument().setEnabled(false);
  h->mute = false;
  h->noteOn(63, 100, 0, 3);
  block();
  EXPECT_EQ(h->instrument().voicesInUse(), 1) << "a disabled instrument takes no message";
}

TEST_F(InstrumentEngineTest, PolyAftertouchReachesTheVoiceOfItsNote) {
  h->noteOn(60, 100);
  h->noteOn(64, 100);
  h->queue(0, 0xA0, 64, 127);
  // No voice plays 67, so this message must leave both voices alone.
  h->queue(0, 0xA0, 67, 127);
  block();
  EXPECT_EQ(h->voiceAt(0).polyAftertouch(), 0.0f);
  EXPECT_FLOAT_EQ(h->voiceAt(1).polyAftertouch(), 1.0f);
}

// The release lasts int(R Time x rate / 8) control steps; when it ends the voice reports that
// it has finished and its slot becomes free.
TEST_F(InstrumentEngineTest, ReleasedNoteFreesItsVoiceWhenItsReleaseEnds) {
  for (bool logDecay : {true, false}) {
    EngineHarness e(44100.0f);
    e.setParam(e.ampEnvelope(), Envelope::kReleaseTime, 100);
    e.setParam(e.ampEnvelope(), Envelope::kLogDecay, logDecay ? 1 : 0);
    e.noteOn(60, 100);
    e.render(4096, 8);
    e.noteOff(60);
    int32_t samples = 0;
    // Blocks of 8 samples are one control step each, so the count is exact to a step. The limit of
    // one second makes a voice that does not end fail the test instead of hanging it.
    while (e.voicesFreed == 0 && samples < 44100) {
      e.render(8, 8);
      samples += 8;
    }
    // 0.1 x 44100 / 8 = 551.25, cut to 551 steps or 4408 samples, whichever shape the decay has.
    const int32_t releaseSteps = static_cast<int32_t>(0.1f * 44100.0f / 8.0f);
    EXPECT_NEAR(samples, releaseSteps * 8, 8) << "log decay " << logDecay;
    EXPECT_EQ(e.instrument().voicesInUse(), 0);
    EXPECT_EQ(e.notesOn, 0);
    EXPECT_EQ(e.pool().slot(0).state, VoiceState::Free);
  }
}

TEST_F(InstrumentEngineTest, ChorusTailKeepsTheInstrumentActiveBriefly) {
  h->noteOn(60, 100);
  block(512);
  h->noteOff(60);
  int32_t samples = 0;
  // The tail is measured from the block in which the voice is freed, so the release has to run out
  // first.
  while (h->voicesFreed == 0) {
    block(64);
    samples += 64;
    ASSERT_LT(samples, 44100);
  }
  EXPECT_TRUE(h->instrument().isActive());
  int32_t tail = 0;
  while (h->instrument().isActive() && tail < 44100) {
    block(64);
    tail += 64;
  }
  // 0.05 s are 2205 samples. Activity is looked at once per 64 samples, so the tolerance is two
  // blocks.
  EXPECT_NEAR(tail, 0.05 * 44100, 128) << "the chorus runs 0.05 s after the last voice";
}

}  // namespace
