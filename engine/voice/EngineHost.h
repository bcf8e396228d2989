#pragma once
// The engine's view of its host: what the instrument engine and its voices need of the plug-in
// object that owns them. Their own parts (the pool, the voices, the instruments) they are
// handed once while the graph is wired and never ask for. Voice assignment is the plug-in's,
// because its rules read the settings layer ("InsChIdx", note and velocity ranges, "Mute",
// "NotesOn"); so are the settings the engine reads or writes, the reports of MIDI messages that
// concern the plug-in (program and bank requests, controller learning, system reset), the
// random generator of the instance and the clock.
//
// PluginBase implements this interface. Every operation runs on the audio thread, inside an
// instrument's processBlock, unless its comment says otherwise. Instrument indices are clamped
// by the implementation; none of these calls may allocate, lock a mutex or do I/O.

#include <cstdint>

#include "engine/RandomSource.h"
#include "engine/voice/EngineClock.h"
#include "modules/NoteEvent.h"

class InstrumentEngine;

class EngineHost : public EngineClock, public RandomSource {
 public:
  // --- Voice assignment ---------------------------------------------------------------------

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

  // --- MIDI reports -------------------------------------------------------------------------

  // Program change and bank select LSB (0..127): queued for the next idle, never run here.
  virtual void programChangeRequest(int32_t instrument, int32_t program) = 0;
  virtual void bankSelectRequest(int32_t instrument, int32_t bank) = 0;
  // A controller message (numbers 1..31, 33..122), before the engine applies it itself.
  virtual void controllerIntake(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // A system message (status 0xF0 and above); 0xFF resets the sound.
  virtual void systemMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;

  // --- Settings the engine reads or writes --------------------------------------------------

  // "Pitch Bend Amount" of the instrument, semitones 0..24.
  virtual int32_t pitchBendAmount(int32_t instrument) = 0;
  // RPN 0 (pitch-bend sensitivity): sets "Pitch Bend Amount", which clamps to 0..24.
  virtual void setPitchBendAmount(int32_t instrument, int32_t semitones) = 0;
  // The normalized position 0..1 of the global "VelCurve" (curve weight of velocities).
  virtual float velocityCurve() = 0;
  // The global pitch offset from "Glo Tune", in pitch units (0 at 440 Hz).
  virtual float globalPitchOffset() = 0;

  // --- Services -----------------------------------------------------------------------------

  // random15 (RandomSource): the instance's generator.

  // Host transport for tempo-synced shared LFO phases: false when unknown or stopped.
  // samplesPerBar: samples of one 4/4 bar; position: song position in samples.
  virtual bool songPosition(int32_t& samplesPerBar, int32_t& position) {
    samplesPerBar = 0;
    position = 0;
    return false;
  }
};
