#include <gtest/gtest.h>

#include <vector>

#include "engine/voice/InstrumentEngine.h"
#include "engine/voice/VoicePool.h"

namespace {

class VoicePoolTest : public ::testing::Test {
 protected:
  // Allocates a note for instrument 0 (all at the owner's sample time: arrival orders them).
  int32_t press(int32_t note, int32_t limit = 24, bool* stolenOut = nullptr,
                InstrumentEngine* owner = nullptr, int32_t instrument = 0) {
    bool stolen = false;
    const int32_t slot =
        pool.allocate(instrument, owner ? owner : &engine, limit, NoteEvent{note, 100}, stolen);
    if (stolenOut) *stolenOut = stolen;
    return slot;
  }
  int32_t lift(int32_t note, int32_t instrument = 0) {
    return pool.release(instrument, NoteEvent{note, 64});
  }
  std::vector<int32_t> notes() const {
    std::vector<int32_t> out;
    for (int32_t s = 0; s < pool.voiceCount(); ++s) out.push_back(pool.slot(s).note);
    return out;
  }

  // Moves an owner's sample clock on: a block rendered without a plug-in renders nothing.
  static void advance(InstrumentEngine& owner, int32_t samples) {
    std::vector<float> out(static_cast<size_t>(samples));
    owner.processBlock(out.data(), out.data(), samples);
  }

  VoicePool pool{24};
  InstrumentEngine engine;
  InstrumentEngine other;
};

TEST_F(VoicePoolTest, FreeSlotsComeFirstAndARepeatedKeyTakesASecondSlot) {
  bool stolen = true;
  EXPECT_EQ(press(60, 24, &stolen), 0);
  EXPECT_FALSE(stolen);
  EXPECT_EQ(press(60, 24, &stolen), 1);
  EXPECT_FALSE(stolen);
  EXPECT_EQ(lift(60), 0) << "one note-off releases only the lower of the two";
  EXPECT_EQ(pool.slot(0).state, VoiceState::Released);
  EXPECT_EQ(pool.slot(0).velocity, 64);
  EXPECT_EQ(pool.slot(1).state, VoiceState::Held);
  EXPECT_EQ(lift(60), 1);
  EXPECT_EQ(lift(60), -1) << "a note-off without a held slot does nothing";
  EXPECT_EQ(engine.voiceCounters().inUse, 2);
  EXPECT_EQ(engine.voiceCounters().held, 0);
}

// The 25th note: a released voice before a held one, the same note before another note, and
// the oldest otherwise.
TEST_F(VoicePoolTest, StealingPrefersReleasedThenSameNoteThenOldest) {
  const struct {
    const char* what;
    std::vector<int32_t> released;  // notes released (in this order) after all 24 are held
    int32_t newNote;
    int32_t expectedNote;  // note of the slot that is taken
  } cases[] = {
      {"oldest held", {}, 100, 40},
      {"held with the same note", {}, 50, 50},
      {"released before held", {55}, 50, 55},
      {"earliest released", {61, 45}, 100, 61},
      {"released with the same note", {61, 45}, 45, 45},
  };
  for (const auto& c : cases) {
    pool.reset();
    for (int32_t n = 40; n < 64; ++n) ASSERT_GE(press(n), 0);
    for (int32_t n : c.released) lift(n);
    bool stolen = false;
    const std::vector<int32_t> before = notes();
    const int32_t slot = press(c.newNote, 24, &stolen);
    ASSERT_GE(slot, 0) << c.what;
    EXPECT_TRUE(stolen) << c.what;
    EXPECT_EQ(before[static_cast<size_t>(slot)], c.expectedNote) << c.what;
    EXPECT_EQ(pool.slot(slot).note, c.newNote);
    EXPECT_EQ(pool.slot(slot).state, VoiceState::Held);
    EXPECT_EQ(engine.voiceCounters().inUse, 24) << c.what;
    const int32_t released = static_cast<int32_t>(c.released.size());
    EXPECT_EQ(pool.heldCount(), released == 0 ? 24 : 24 - released + 1) << c.what;
  }
}

// A chord: every note at one sample. The notes beyond the limit each take the oldest voice in
// turn (arrival order), never the one a note of the same chord has just taken.
TEST_F(VoicePoolTest, EqualSampleTimesGoByArrival) {
  for (int32_t n = 0; n < 4; ++n) ASSERT_EQ(press(60 + n, 4), n);
  EXPECT_EQ(press(90, 4), 0);
  EXPECT_EQ(press(91, 4), 1);
  EXPECT_EQ(press(92, 4), 2);
  EXPECT_EQ(press(93, 4), 3);
  EXPECT_EQ(press(94, 4), 0) << "then the first of the newest four";
}

// Ages are samples of each owner's clock: a note another instrument started at an earlier sample
// is older than one that arrived before it but at a later sample.
TEST_F(VoicePoolTest, AgesCountInTheOwnersSamples) {
  advance(engine, 512);
  advance(other, 100);
  ASSERT_EQ(press(60, 24, nullptr, &engine, 0), 0);  // sample 512
  ASSERT_EQ(press(61, 24, nullptr, &other, 1), 1);   // sample 100, arrived later
  advance(engine, 512);
  advance(other, 2000);
  for (int32_t n = 0; n < 22; ++n) ASSERT_GE(press(70 + n, 24, nullptr, &engine, 0), 0);
  // The pool is full and instrument 2 holds nothing: any instrument's oldest held voice goes.
  bool stolen = false;
  EXPECT_EQ(pool.allocate(2, &engine, 24, NoteEvent{100, 100}, stolen), 1);
  EXPECT_TRUE(stolen);
}

TEST_F(VoicePoolTest, LoweredPolyphonyTrimsReleasedFirstOldestFirst) {
  for (int32_t n : {60, 61, 62, 63, 64}) press(n);
  lift(62);
  lift(60);
  // 5 in use, limit 2: 62 and 60 (released, oldest release first), then 61 (oldest held) are
  // freed; the new note then takes the oldest of the two left (63).
  bool stolen = false;
  const int32_t slot = press(70, 2, &stolen);
  EXPECT_EQ(slot, 3);
  EXPECT_TRUE(stolen);
  EXPECT_EQ(pool.slot(0).state, VoiceState::Free);
  EXPECT_EQ(pool.slot(1).state, VoiceState::Free);
  EXPECT_EQ(pool.slot(2).state, VoiceState::Free);
  EXPECT_EQ(pool.slot(4).note, 64);
  EXPECT_EQ(engine.voiceCounters().inUse, 2);
  EXPECT_EQ(pool.activeCount(), 2);
}

TEST_F(VoicePoolTest, LimitZeroCountsAsOne) {
  EXPECT_EQ(press(60, 0), 0);
  bool stolen = false;
  EXPECT_EQ(press(61, 0, &stolen), 0);
  EXPECT_TRUE(stolen);
}

TEST_F(VoicePoolTest, CountersFollowEveryTransition) {
  press(60);
  EXPECT_TRUE(engine.voiceCounters().onlyHeldNote);
  press(61);
  EXPECT_FALSE(engine.voiceCounters().onlyHeldNote);
  lift(60);
  lift(61);
  press(62);
  EXPECT_TRUE(engine.voiceCounters().onlyHeldNote) << "the only key held again";
  EXPECT_EQ(pool.activeCount(), 3);
  EXPECT_EQ(pool.heldCount(), 1);

  // Instrument 0 fills the pool; instrument 1, with no voice of its own, takes the earliest
  // released voice of any instrument.
  for (int32_t n = 0; n < 21; ++n) press(30 + n);
  ASSERT_EQ(pool.activeCount(), 24);
  bool stolen = false;
  const int32_t slot = press(90, 24, &stolen, &other, 1);
  EXPECT_TRUE(stolen);
  EXPECT_EQ(slot, 0) << "instrument 0's earliest released voice";
  EXPECT_EQ(engine.voiceCounters().inUse, 23);
  EXPECT_EQ(engine.voiceCounters().held, 22);
  EXPECT_EQ(other.voiceCounters().inUse, 1);
  EXPECT_EQ(other.voiceCounters().held, 1);
  EXPECT_TRUE(other.voiceCounters().onlyHeldNote);
  EXPECT_EQ(pool.heldCount(), 23);
  // Its next note steals its own held voice before instrument 0's released one.
  EXPECT_EQ(press(91, 24, &stolen, &other, 1), 0);
  EXPECT_EQ(other.voiceCounters().inUse, 1);

  pool.free(slot);
  pool.free(slot);  // freeing a free slot changes nothing
  EXPECT_EQ(other.voiceCounters().inUse, 0);
  EXPECT_EQ(other.voiceCounters().held, 0);
  EXPECT_EQ(pool.activeCount(), 23);
  pool.freeInstrument(0);
  EXPECT_EQ(engine.voiceCounters().inUse, 0);
  EXPECT_EQ(pool.activeCount(), 0);
  press(60);

  pool.reset();
  EXPECT_EQ(engine.voiceCounters().inUse, 0);
  EXPECT_EQ(engine.voiceCounters().held, 0);
  EXPECT_EQ(pool.activeCount(), 0);
  EXPECT_EQ(pool.slot(1).note, -1);
}

TEST_F(VoicePoolTest, IterationVisitsTheInstrumentsSoundingSlotsInOrder) {
  EXPECT_EQ(pool.firstOf(0), -1) << "no active slot";
  press(60);
  press(61, 24, nullptr, &other, 1);
  press(62);
  press(63);
  lift(62);
  std::vector<int32_t> visited;
  for (int32_t s = pool.firstOf(0); s >= 0; s = pool.nextOf(0)) visited.push_back(s);
  EXPECT_EQ(visited, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(pool.nextOf(0), -1);

  // Freeing the visited slot during the walk does not disturb it.
  visited.clear();
  for (int32_t s = pool.firstOf(0); s >= 0; s = pool.nextOf(0)) {
    visited.push_back(s);
    pool.free(s);
  }
  EXPECT_EQ(visited, (std::vector<int32_t>{0, 2, 3}));
}

TEST_F(VoicePoolTest, FindsSoundingAndHeldNotes) {
  press(60);
  press(64);
  lift(60);
  EXPECT_EQ(pool.findSounding(0, 60), 0) << "released still sounds";
  EXPECT_EQ(pool.findSounding(0, 61), -1);
  EXPECT_EQ(pool.findSounding(1, 64), -1);
  int32_t instrument = -1, note = -1;
  EXPECT_FALSE(pool.heldNote(0, instrument, note));
  EXPECT_TRUE(pool.heldNote(1, instrument, note));
  EXPECT_EQ(note, 64);
  EXPECT_FALSE(pool.heldNote(99, instrument, note));
}

TEST(VoicePool, EmptyPoolOrMissingOwnerFails) {
  VoicePool empty(0);
  InstrumentEngine engine;
  bool stolen = false;
  EXPECT_EQ(empty.allocate(0, &engine, 4, NoteEvent{60, 100}, stolen), -1);
  VoicePool pool(4);
  EXPECT_EQ(pool.allocate(0, nullptr, 4, NoteEvent{60, 100}, stolen), -1);
  EXPECT_EQ(pool.activeCount(), 0);
}

}  // namespace
