#pragma once
// Voice assignment: the pool of voice slots shared by the instruments, the voice in each slot,
// and the rules that give a note a slot, start its voice and end it, keeping each instrument's
// "NotesOn" setting. The plug-in forwards the engine's note calls here with the instrument index
// clamped and its engine looked up.
//
// Audio thread, inside an instrument's processBlock, except the voice table (made at open, its
// voices set while opening) and `freeInstrument` (user-interface thread, audio cycle blocked).
// Nothing here allocates, locks or does I/O.

#include <cstdint>
#include <memory>

#include "engine/voice/InstrumentEngine.h"
#include "engine/voice/VoiceBase.h"
#include "engine/voice/VoicePool.h"
#include "modules/NoteEvent.h"
#include "settings/InstrumentSettings.h"

class VoiceAssignment {
 public:
  VoiceAssignment(int32_t voiceCount, InstrumentSettings& settings);

  // The voice table, every slot empty; false when it cannot be had. User-interface thread.
  bool makeVoiceTable();
  void dropVoiceTable() { voices_.reset(); }
  bool hasVoiceTable() const { return voices_ != nullptr; }
  void setVoice(int32_t slot, VoiceBase* voice);
  // Null outside 0 .. voice count - 1 or without a table.
  VoiceBase* voice(int32_t slot) const;
  // The table InstrumentEngine::attachVoices walks; null without one.
  VoiceBase* const* voiceTable() const { return voices_.get(); }
  VoicePool& pool() { return pool_; }
  int32_t voiceCount() const { return voiceCount_; }

  // The instrument's receive channel, note range and velocity range take the note.
  bool acceptsNote(int32_t instrument, int32_t channel, int32_t note, int32_t velocity) const;
  // A slot for the note unless the instrument is muted (-1 then, or when none is had);
  // "NotesOn" follows, and a first note becomes the instrument's last note.
  int32_t assign(int32_t instrument, InstrumentEngine& engine, const NoteEvent& event,
                 bool& stolen);
  // The slot's voice starts the note it was assigned; legato for a stolen slot of a mono
  // instrument that allows it.
  void start(int32_t instrument, InstrumentEngine& engine, int32_t slot, bool stolen);
  // The lowest Held slot of the instrument playing the note is released. `engine` may be null.
  void release(int32_t instrument, InstrumentEngine* engine, const NoteEvent& event);
  // A release with velocity 0 for every Held slot of the instrument, in ascending slot order.
  void releaseHeld(int32_t instrument, InstrumentEngine* engine);
  // A voice has finished: its slot is Free again.
  void freeVoice(int32_t slot);
  void freeInstrument(int32_t instrument) { pool_.freeInstrument(instrument); }

 private:
  void publishNotesOn(int32_t instrument, const InstrumentEngine& engine);

  int32_t voiceCount_;
  InstrumentSettings& settings_;
  VoicePool pool_;
  std::unique_ptr<VoiceBase*[]> voices_;
};
