#pragma once
// The engine's view of its host: what the instrument engine and its voices need of the plug-in
// object that owns them, in five small parts (settings reads, MIDI reports, transport, random
// numbers, clock) and voice assignment. Their own parts (the pool, the voices, the
// instruments) they are handed once while the graph is wired and never ask for.
//
// PluginBase implements this interface. Every operation runs on the audio thread, inside an
// instrument's processBlock, unless its comment says otherwise. Instrument indices are clamped
// by the implementation; none of these calls may allocate, lock a mutex or do I/O.

#include <cstdint>

#include "engine/RandomSource.h"
#include "engine/voice/EngineClock.h"
#include "modules/NoteEvent.h"

// Voice assignment stays with the plug-in, behind this seam of five calls, for two reasons:
// its rules read and write the settings layer ("InsChIdx", note and velocity ranges, "Mute",
// "NotesOn"), which the engine layer cannot see; and the pool and the voice table are shared
// by every instrument and also used by the plug-in's side alone (resetSound, the loads' audio
// blocks, suspend and resume), so no one instrument can own them. The engine reaches it only
// through these calls.
class VoiceAssigner {
 public:
  // True when the instrument takes this note: its receive channel ("InsChIdx") is `channel`
  // (0..15) or 16 (all), and "Note Lo" <= note <= "Note Hi", "Velo Lo" <= velocity <= "Velo Hi".
  virtual bool acceptsNote(int32_t instrument, int32_t channel, int32_t note, int32_t velocity) = 0;

  // Unless the instrument is muted: allocates a slot from the pool with the instrument's
  // `polyphony` as the limit (stealing when needed), updates "NotesOn", sets the instrument's
  // last note (see InstrumentEngine::setLastNote) and starts the slot's voice with
  //   voice->noteOn(instrument, {slot note, slot velocity}, stolen,
  //                 legato = polyphony < 2 && legatoAllowed && stolen).
  virtual void noteOn(int32_t instrument, const NoteEvent& event) = 0;

  // Releases the lowest Held slot of the instrument that plays the note (VoicePool::release);
  // when one was released, updates "NotesOn" and calls that voice's noteOffModules.
  virtual void noteOff(int32_t instrument, const NoteEvent& event) = 0;

  // A voice has finished (its render answered true): VoicePool::free, then "NotesOn".
  virtual void freeVoice(int32_t slot) = 0;

  // noteOff with velocity 0 for every Held slot of the instrument, in ascending slot order.
  virtual void releaseHeldVoices(int32_t instrument) = 0;

 protected:
  ~VoiceAssigner() = default;
};

// The settings the engine reads (a voice at its note-on, each chunk's tuning) or writes (RPN 0).
class EngineSettings {
 public:
  // "Pitch Bend Amount" of the instrument, semitones 0..24.
  virtual int32_t pitchBendAmount(int32_t instrument) = 0;
  // RPN 0 (pitch-bend sensitivity): sets "Pitch Bend Amount", which clamps to 0..24.
  virtual void setPitchBendAmount(int32_t instrument, int32_t semitones) = 0;
  // The normalized position 0..1 of the global "VelCurve" (curve weight of velocities).
  virtual float velocityCurve() = 0;
  // The global pitch offset from "Glo Tune", in pitch units (0 at 440 Hz).
  virtual float globalPitchOffset() = 0;

 protected:
  ~EngineSettings() = default;
};

// MIDI messages that concern the plug-in rather than the sound.
class MidiReports {
 public:
  // Program change and bank select LSB (0..127): queued for the next idle, never run here.
  virtual void programChangeRequest(int32_t instrument, int32_t program) = 0;
  virtual void bankSelectRequest(int32_t instrument, int32_t bank) = 0;
  // A controller message (numbers 1..31, 33..122), before the engine applies it itself.
  virtual void controllerIntake(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // A system message (status 0xF0 and above); 0xFF resets the sound.
  virtual void systemMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;

 protected:
  ~MidiReports() = default;
};

// The host's transport, for tempo-synced shared LFO phases (asked at note-ons).
class EngineTransport {
 public:
  // False when unknown or stopped. samplesPerBar: samples of one 4/4 bar; position: song
  // position in samples.
  virtual bool songPosition(int32_t& samplesPerBar, int32_t& position) {
    samplesPerBar = 0;
    position = 0;
    return false;
  }

 protected:
  ~EngineTransport() = default;
};

// random15 (RandomSource): the instance's generator. milliseconds and sleepMilliseconds
// (EngineClock): the wall clock of the pool's ages and the spin locks' waits.
class EngineHost : public VoiceAssigner,
                   public EngineSettings,
                   public MidiReports,
                   public EngineTransport,
                   public RandomSource,
                   public EngineClock {};
