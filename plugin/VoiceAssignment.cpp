/*
 * Connects notes to voices: the pool decides which slot a note gets, and a table of the same
 * length maps slots to voice objects. A note starts in two steps, assign() and then start() with
 * the slot and stolen flag that came out of it. Taking, releasing or freeing a slot publishes the
 * instrument's count of voices in use to the settings.
 */
#include "plugin/VoiceAssignment.h"

#include <new>

#include "plugin/ReceiveChannel.h"

VoiceAssignment::VoiceAssignment(int32_t voiceCount, InstrumentSettings& settings)
    : voiceCount_(voiceCount > 0 ? voiceCount : 0), settings_(settings), pool_(voiceCount_) {}

bool VoiceAssignment::makeVoiceTable() {
  // The trailing parentheses set every entry to null, so a slot without a voice is skipped by
  // start() and release().
  voices_.reset(new (std::nothrow) VoiceBase*[voiceCount_]());
  return voices_ != nullptr;
}

void VoiceAssignment::setVoice(int32_t slot, VoiceBase* voice) {
  if (voices_ && slot >= 0 && slot < voiceCount_) voices_[slot] = voice;
}

VoiceBase* VoiceAssignment::voice(int32_t slot) const {
  return voices_ && slot >= 0 && slot < voiceCount_ ? voices_[slot] : nullptr;
}

// Both ends of the ranges count: with limits 36 and 60, note 60 is taken and 61 is not.
bool VoiceAssignment::acceptsNote(int32_t instrument, int32_t channel, int32_t note,
                                  int32_t velocity) const {
  const InstrumentSettings& s = settings_;
  return ReceiveChannel::takes(s.value(instrument, InstrumentSettings::kInsChIdx), channel) &&
         s.value(instrument, InstrumentSettings::kNoteLo) <= note &&
         note <= s.value(instrument, InstrumentSettings::kNoteHi) &&
         s.value(instrument, InstrumentSettings::kVeloLo) <= velocity &&
         velocity <= s.value(instrument, InstrumentSettings::kVeloHi);
}

int32_t VoiceAssignment::assign(int32_t instrument, InstrumentEngine& engine,
                                const NoteEvent& event, bool& stolen) {
  stolen = false;
  if (settings_.value(instrument, InstrumentSettings::kMute) != 0) return -1;
  const int32_t slot = pool_.allocate(instrument, &engine, engine.polyphony(), event, stolen);
  if (slot < 0) return -1;
  publishNotesOn(instrument, engine);
  // -1 means no last note yet, so only the first note is stored here.
  if (engine.lastNote() == -1) engine.setLastNote(event.note);
  return slot;
}

void VoiceAssignment::start(int32_t instrument, InstrumentEngine& engine, int32_t slot,
                            bool stolen) {
  VoiceBase* target = voice(slot);
  if (!target) return;
  // Legato needs a polyphony of one and a stolen voice; a note that gets a free slot starts
  // normally.
  const bool legato = engine.polyphony() < 2 && engine.legatoAllowed() && stolen;
  const VoiceSlot& assigned = pool_.slot(slot);
  target->noteOn(instrument, NoteEvent{assigned.note, assigned.velocity}, stolen, legato);
}

void VoiceAssignment::release(int32_t instrument, InstrumentEngine* engine,
                              const NoteEvent& event) {
  const int32_t slot = pool_.release(instrument, event);
  if (slot < 0) return;
  // The count is published even when the slot has no voice object; without an engine only the
  // voice is told.
  if (engine) publishNotesOn(instrument, *engine);
  if (VoiceBase* released = voice(slot)) released->noteOffModules(instrument, event);
}

void VoiceAssignment::releaseHeld(int32_t instrument, InstrumentEngine* engine) {
  for (int32_t slot = 0; slot < pool_.voiceCount(); ++slot) {
    int32_t owner = -1;
    // Each held note passes through release() as a note-off of velocity 0, so pool, count and
    // voice stay in step.
    int32_t note = -1;
    if (pool_.heldNote(slot, owner, note) && owner == instrument)
      release(instrument, engine, NoteEvent{note, 0});
  }
}

void VoiceAssignment::freeVoice(int32_t slot) {
  // Fetched while the slot is still assigned, because the count is published after the slot is
  // freed.
  InstrumentEngine* owner = pool_.slot(slot).owner;
  pool_.free(slot);
  if (owner) publishNotesOn(owner->instrumentIndex(), *owner);
}

void VoiceAssignment::publishNotesOn(int32_t instrument, const InstrumentEngine& engine) {
  settings_.setValue(instrument, InstrumentSettings::kNotesOn, engine.voicesInUse());
}
