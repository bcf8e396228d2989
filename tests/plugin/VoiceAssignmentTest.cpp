// The plug-in's side of the engine boundary: voice assignment, MIDI intake and the settings and
// services the engine asks for. A fake instrument (a real event queue, no rendering) and fake
// voices that record their note calls stand in for the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestPlugin.h"
#include "host/lib/VstEventList.h"
#include "plugin/AudioBlockFreeingVoices.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::FakeVoice;
using plugintest::Hosted;
using plugintest::productSetup;

// Each test gets a fresh plug-in in the product setup with the fake instrument as instrument 0 and
// a fake voice in each slot. The scratch settings are declared before the plug-in, so they exist
// before it is constructed and outlast its destruction.
class VoiceAssignment : public ::testing::Test {
 protected:
  // The fakes are installed only by TestPlugin::open(), which nothing here calls by name. The
  // tests rely on it having run by the time resume() returns.
  void SetUp() override {
    hosted.make(productSetup());
    hosted->resume();
  }
  // Reads the setting that shows the voices in use, not the pool. It stops at 8, so a test that
  // needs the real number asks voicePool().activeCount().
  int32_t notesOn() { return hosted->instrumentSettings().value(0, InstrumentSettings::kNotesOn); }
  // open() puts voices[v] into slot v, so the index here is also the pool's slot number.
  FakeVoice& voice(int v) { return hosted->voices[v]; }

  testsupport::ScratchConfig config;
  Hosted<> hosted;
};

TEST_F(VoiceAssignment, ANoteTakesTheLowestFreeSlotAndStartsItsVoice) {
  hosted->noteOn(0, NoteEvent{60, 100});
  hosted->noteOn(0, NoteEvent{60, 80});  // the same key again takes a second slot
  ASSERT_EQ(voice(0).ons.size(), 1u);
  ASSERT_EQ(voice(1).ons.size(), 1u);
  EXPECT_EQ(voice(0).ons[0].note, 60);
  EXPECT_EQ(voice(0).ons[0].velocity, 100);
  EXPECT_FALSE(voice(0).ons[0].stolen);
  EXPECT_EQ(voice(1).ons[0].velocity, 80);
  EXPECT_EQ(notesOn(), 2);
  EXPECT_EQ(hosted->instrumentFake.lastNote(), 60);

  // One note-off releases only the lower of the two slots.
  hosted->noteOff(0, NoteEvent{60, 33});
  // The release velocity 33 has to arrive unchanged, apart from the note-on velocity 100 of the
  // same slot.
  ASSERT_EQ(voice(0).offs.size(), 1u);
  EXPECT_EQ(voice(0).offs[0].velocity, 33);
  EXPECT_TRUE(voice(1).offs.empty());
  EXPECT_EQ(notesOn(), 2);  // released, still sounding
  // The fakes never finish a note by themselves, so the test frees the slot by hand. The note-off
  // alone leaves it occupied; this call is what lowers the count and makes the slot Free.
  hosted->freeVoice(0);
  EXPECT_EQ(notesOn(), 1);
  EXPECT_EQ(hosted->voicePool().slot(0).state, VoiceState::Free);
}

TEST_F(VoiceAssignment, AMutedInstrumentIgnoresNotes) {
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kMute, 1);
  hosted->noteOn(0, NoteEvent{60, 100});
  // The mute has to act before a slot is taken: neither a voice call nor an occupied slot may
  // remain.
  EXPECT_TRUE(voice(0).ons.empty());
  EXPECT_EQ(hosted->voicePool().activeCount(), 0);
}

TEST_F(VoiceAssignment, TheTwentyFifthNoteStealsTheHeldVoiceOfTheSameNote) {
  // Notes 40 to 63 fill slots 0 to 23 in order, so note 50 sits in slot 50 - 40 = 10. Striking 50
  // again with no slot free must restart that slot.
  for (int32_t n = 0; n < 24; ++n) hosted->noteOn(0, NoteEvent{40 + n, 100});
  hosted->noteOn(0, NoteEvent{50, 90});
  // Entry 0 is the first strike and entry 1 the steal, so two entries show that the voice was
  // reused.
  ASSERT_EQ(voice(10).ons.size(), 2u);
  EXPECT_TRUE(voice(10).ons[1].stolen);
  EXPECT_FALSE(voice(10).ons[1].legato);  // polyphonic
  EXPECT_EQ(voice(10).ons[1].velocity, 90);
  EXPECT_EQ(notesOn(), 8);  // the display of voices in use ends at 8
}

TEST_F(VoiceAssignment, ReleasingHeldVoicesSendsVelocityZeroToHeldSlotsOnly) {
  hosted->noteOn(0, NoteEvent{60, 100});
  hosted->noteOn(0, NoteEvent{62, 100});
  hosted->noteOn(0, NoteEvent{64, 100});
  // Leaves slot 1 released but not freed. releaseHeldVoices() must tell it from the held slots 0
  // and 2 and not send it a second note-off.
  hosted->noteOff(0, NoteEvent{62, 50});
  hosted->releaseHeldVoices(0);
  ASSERT_EQ(voice(0).offs.size(), 1u);
  EXPECT_EQ(voice(0).offs[0].velocity, 0);
  EXPECT_EQ(voice(1).offs.size(), 1u);  // only its own note-off
  EXPECT_EQ(voice(2).offs.size(), 1u);
  EXPECT_EQ(hosted->voicePool().heldCount(), 0);
}

TEST_F(VoiceAssignment, ResetSoundEndsHeldKeysPanicsAndEmptiesThePool) {
  hosted->noteOn(0, NoteEvent{60, 100});
  hosted->noteOn(0, NoteEvent{61, 100});
  hosted->noteOff(0, NoteEvent{61, 0});
  // The count is compared with its value just before the reset, so a panic during set-up does not
  // disturb the check.
  const int panics = hosted->instrumentFake.panics;
  hosted->resetSound();
  ASSERT_EQ(voice(0).offs.size(), 1u);
  EXPECT_EQ(voice(0).offs[0].note, 60);
  EXPECT_EQ(voice(1).offs.size(), 1u);
  EXPECT_EQ(hosted->instrumentFake.panics, panics + 1);
  // The test frees nothing itself: the reset has to empty the pool, including slot 1, which was
  // already released before it.
  EXPECT_EQ(hosted->voicePool().activeCount(), 0);
}

TEST_F(VoiceAssignment, BlockingAnInstrumentFreesItsVoices) {
  hosted->noteOn(0, NoteEvent{60, 100});
  hosted->noteOn(0, NoteEvent{67, 100});
  // Constructing the guard is enough to free the voices; the check runs while it is still in
  // scope.
  AudioBlockFreeingVoices block(*hosted.plugin, 0);
  EXPECT_EQ(hosted->voicePool().activeCount(), 0);
}

TEST_F(VoiceAssignment, NotesPassTheChannelAndRangeFilters) {
  InstrumentSettings& s = hosted->instrumentSettings();
  struct Case {
    int32_t receives, noteLo, noteHi, veloLo, veloHi;
    int32_t channel, note, velocity;
    bool accepted;
  };
  // A receive value of 16 lets every channel pass, while 3 passes channel 3 alone. Both ends of a
  // range belong to it: note 72 passes 60..72 and velocity 20 passes 10..20, but note 59 and
  // velocity 9 fall just outside.
  const Case cases[] = {
      {16, 0, 127, 0, 127, 9, 60, 100, true},
      {3, 0, 127, 0, 127, 3, 60, 100, true},
      {3, 0, 127, 0, 127, 4, 60, 100, false},
      {16, 60, 72, 0, 127, 0, 59, 100, false},
      {16, 60, 72, 0, 127, 0, 72, 100, true},
      {16, 0, 127, 10, 20, 0, 60, 9, false},
      {16, 0, 127, 10, 20, 0, 60, 20, true},
      {16, 80, 40, 0, 127, 0, 60, 100, false},  // Note Lo above Note Hi: nothing passes
  };
  // All five settings are written again for each case, so no limit carries over from the case
  // before.
  for (const Case& c : cases) {
    s.setValue(0, InstrumentSettings::kInsChIdx, c.receives);
    s.setValue(0, InstrumentSettings::kNoteLo, c.noteLo);
    s.setValue(0, InstrumentSettings::kNoteHi, c.noteHi);
    s.setValue(0, InstrumentSettings::kVeloLo, c.veloLo);
    s.setValue(0, InstrumentSettings::kVeloHi, c.veloHi);
    EXPECT_EQ(hosted->acceptsNote(0, c.channel, c.note, c.velocity), c.accepted)
        << c.receives << " " << c.channel << " " << c.note << " " << c.velocity;
  }
}

TEST_F(VoiceAssignment, SettingsAndServicesTheEngineAsksFor) {
  EXPECT_EQ(hosted->pitchBendAmount(0), 2);
  hosted->setPitchBendAmount(0, 12);
  EXPECT_EQ(hosted->pitchBendAmount(0), 12);
  // The bend range ends at 24 semitones: 30 is stored as 24 rather than refused, which would have
  // left 12.
  hosted->setPitchBendAmount(0, 30);
  EXPECT_EQ(hosted->pitchBendAmount(0), 24);

  EXPECT_FLOAT_EQ(hosted->velocityCurve(), 5.0f / 9.0f);

  GlobalSettings& global = hosted->globalSettings();
  EXPECT_EQ(hosted->globalPitchOffset(), 0.0f);  // 440.0 Hz
  // The tuning is held in tenths of a hertz, so 4662 is 466.2 Hz. That is about 1.001 semitones
  // above 440, and as the offset counts in units of 48 semitones it comes to about 0.0209.
  global.setValue(0, GlobalSettings::kGloTune, 4662);
  EXPECT_NEAR(hosted->globalPitchOffset() * 48.0f, 12.0f * std::log2(466.2f / 440.0f), 1e-4f);
  // 415.3 Hz lies below 440, so the offset must keep its sign.
  global.setValue(0, GlobalSettings::kGloTune, 4153);
  EXPECT_LT(hosted->globalPitchOffset(), 0.0f);

  // Seed 1 must give 41 and then 18467, the same start as the Microsoft C runtime's rand().
  // Another generator or another use of the seed would show here.
  hosted->random().seed(1);
  EXPECT_EQ(hosted->random15(), 41);
  EXPECT_EQ(hosted->random15(), 18467);
}

// ---- MIDI intake ----

class MidiIntake : public VoiceAssignment {
 protected:
  // FakeInstrument::processBlock does not drain this queue, so events pile up over the cases of
  // one test. Compare against an earlier count when a test sends more than one list.
  int32_t queued() { return hosted->instrumentFake.queuedEvents(); }
  VstEventList events;
};

TEST_F(MidiIntake, EventsReachOnlyAnInstrumentListeningOnTheirChannel) {
  struct Case {
    int32_t receives;
    int channel;
    bool reaches;
  };
  const Case cases[] = {{3, 3, true}, {16, 3, true}, {5, 3, false}, {0, 15, false}};
  for (const Case& c : cases) {
    hosted->instrumentSettings().setValue(0, InstrumentSettings::kInsChIdx, c.receives);
    const int32_t before = queued();
    // The list is a fixture member and would otherwise still hold the events of the previous case.
    events.clear();
    events.noteOn(10, c.channel, 60, 100);
    events.programChange(20, c.channel, 7);  // the channel filter comes first for these too
    EXPECT_EQ(hosted->processEvents(events.events()), 1);
    // Each list holds a note and a program change, so a listening instrument gains two events and
    // another none.
    EXPECT_EQ(queued() - before, c.reaches ? 2 : 0) << c.receives << " / " << c.channel;
  }
  EXPECT_FALSE(hosted->isInCycle());
}

TEST_F(MidiIntake, SystemMessagesGoToInstrumentZeroWhateverItsChannel) {
  // The low four bits of 0xFF would read as channel 15. With the instrument on channel 5, a
  // channel filter applied to system messages would drop this one.
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kInsChIdx, 5);
  events.addMidi(0, 0xFF);
  hosted->processEvents(events.events());
  EXPECT_EQ(queued(), 1);
}

TEST_F(MidiIntake, WhileBlockedTheBlocksEventsAreDropped) {
  {
    // The inner braces end the block before the same list is sent again. The count is then 1 and
    // not 2, which shows that the first delivery was dropped rather than kept for later.
    AudioBlockFreeingVoices block(*hosted.plugin, 0);
    events.noteOn(0, 0, 60, 100);
    EXPECT_EQ(hosted->processEvents(events.events()), 1);
    EXPECT_EQ(queued(), 0);
  }
  hosted->processEvents(events.events());
  EXPECT_EQ(queued(), 1);
  // A null event list is accepted and gets the same answer as a real one.
  EXPECT_EQ(hosted->processEvents(nullptr), 1);
}

TEST_F(MidiIntake, ProgramAndBankRequestsWaitForTheNextIdle) {
  // Only the low seven bits count: 0x85 & 0x7F = 5. The two requests must leave the queue in the
  // order they were made.
  hosted->programChangeRequest(0, 0x85);
  hosted->bankSelectRequest(0, 3);
  PluginMessage message;
  ASSERT_TRUE(hosted->idleQueue().pop(message));
  EXPECT_EQ(message.code, PluginMessage::kSelectProgram);
  EXPECT_EQ(message.value, 5);
  ASSERT_TRUE(hosted->idleQueue().pop(message));
  EXPECT_EQ(message.code, PluginMessage::kSelectBank);
  EXPECT_EQ(message.value, 3);
}

TEST_F(MidiIntake, ASystemResetResetsTheSoundAtTheStartOfTheNextCycle) {
  std::vector<float> left(64), right(64);
  float* outputs[] = {left.data(), right.data()};
  hosted->processReplacing(nullptr, outputs, 64);  // configure the outputs
  hosted->noteOn(0, NoteEvent{60, 100});
  // This note only enters the audio queue and takes no slot, which is why the active count below
  // is 1. The reset must discard it before the next cycle can deliver it.
  hosted->playEditorNote(0, NoteEvent{62, 100});
  hosted->systemMessage(0xF8, 0, 0);  // clock: ignored
  hosted->systemMessage(0xFF, 0, 0);
  EXPECT_EQ(hosted->voicePool().activeCount(), 1);  // not inside the engine's own walk
  const int panics = hosted->instrumentFake.panics;
  hosted->processReplacing(nullptr, outputs, 64);
  EXPECT_EQ(hosted->instrumentFake.panics, panics + 1);
  EXPECT_EQ(hosted->voicePool().activeCount(), 0);
  EXPECT_EQ(voice(0).offs.size(), 1u);
  EXPECT_TRUE(hosted->instrumentFake.midi.empty());  // the keyboard note was dropped
}

TEST_F(MidiIntake, KeyboardNotesTravelThroughTheAudioQueue) {
  struct Case {
    int32_t receives;
    int32_t padVelocity;
    int32_t velocity;
    uint8_t status, sentVelocity;
  };
  // The status is 0x90 plus the channel, so channel 5 gives 0x95. The last row has Pad Velocity
  // off as well, yet stays a note-off: velocity 0 must be recognised before full velocity is put
  // in.
  const Case cases[] = {
      {16, 1, 40, 0x90, 40},  // all channels: sent on channel 0
      {5, 1, 40, 0x95, 40},
      {16, 0, 1, 0x90, 127},  // Pad Velocity off: full velocity
      {16, 0, 0, 0x80, 0},    // velocity 0 is a note-off
  };
  for (const Case& c : cases) {
    hosted->instrumentSettings().setValue(0, InstrumentSettings::kInsChIdx, c.receives);
    hosted->systemGlobal().setValue(0, SysGlo::kPadVelocity, c.padVelocity);
    hosted->playEditorNote(0, NoteEvent{64, c.velocity});
    PluginMessage message;
    // Popping the message here needs no rendered block and leaves the queue empty for the next
    // case.
    ASSERT_TRUE(hosted->audioQueue().pop(message));
    EXPECT_EQ(message.code, PluginMessage::kEditorNote);
    EXPECT_EQ(message.instrument, 0);
    EXPECT_EQ(message.midiStatus(), c.status);
    EXPECT_EQ(message.midiData1(), 64);
    EXPECT_EQ(message.midiData2(), c.sentVelocity);
  }
}

}  // namespace
