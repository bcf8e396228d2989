// The plug-in's side of the engine boundary: voice assignment over the plug-in's voice pool,
// the settings the engine reads and writes, and the clock. Audio thread, inside an instrument's
// processBlock; nothing here allocates, locks or does I/O.
#include <cmath>

#include "platform/Clock.h"
#include "plugin/PluginBase.h"
#include "plugin/ReceiveChannel.h"

namespace {
constexpr float kReferenceTuning = 440.0f;  // Hz of A above middle C
constexpr float kOctavesPerPitchUnit = 4.0f;
}  // namespace

bool PluginBase::acceptsNote(int32_t instrument, int32_t channel, int32_t note, int32_t velocity) {
  const int32_t i = clampInstrument(instrument);
  const InstrumentSettings& s = instrumentSettings_;
  const int32_t receives = s.value(i, InstrumentSettings::kInsChIdx);
  return ReceiveChannel::takes(receives, channel) &&
         s.value(i, InstrumentSettings::kNoteLo) <= note &&
         note <= s.value(i, InstrumentSettings::kNoteHi) &&
         s.value(i, InstrumentSettings::kVeloLo) <= velocity &&
         velocity <= s.value(i, InstrumentSettings::kVeloHi);
}

void PluginBase::noteOn(int32_t instrument, const NoteEvent& event) {
  const int32_t i = clampInstrument(instrument);
  InstrumentEngine* engine = this->instrument(i);
  if (!engine || instrumentSettings_.value(i, InstrumentSettings::kMute) != 0) return;
  bool stolen = false;
  const int32_t slot = voicePool_.allocate(i, engine, engine->polyphony(), event, stolen);
  if (slot < 0) return;
  instrumentSettings_.setValue(i, InstrumentSettings::kNotesOn, engine->voicesInUse());
  if (engine->lastNote() == -1) engine->setLastNote(event.note);
  startVoice(i, slot, stolen);
  engine->setLastNote(event.note);
}

void PluginBase::startVoice(int32_t instrument, int32_t slot, bool stolen) {
  InstrumentEngine* engine = this->instrument(instrument);
  VoiceBase* target = voice(slot);
  if (!engine || !target) return;
  const bool legato = engine->polyphony() < 2 && engine->legatoAllowed() && stolen;
  const VoiceSlot& assigned = voicePool_.slot(slot);
  target->noteOn(instrument, NoteEvent{assigned.note, assigned.velocity}, stolen, legato);
}

void PluginBase::noteOff(int32_t instrument, const NoteEvent& event) {
  const int32_t i = clampInstrument(instrument);
  const int32_t slot = voicePool_.release(i, event);
  if (slot < 0) return;
  if (InstrumentEngine* engine = this->instrument(i))
    instrumentSettings_.setValue(i, InstrumentSettings::kNotesOn, engine->voicesInUse());
  if (VoiceBase* released = voice(slot)) released->noteOffModules(i, event);
}

void PluginBase::freeVoice(int32_t slot) {
  InstrumentEngine* owner = voicePool_.slot(slot).owner;
  voicePool_.free(slot);
  if (owner)
    instrumentSettings_.setValue(owner->instrumentIndex(), InstrumentSettings::kNotesOn,
                                 owner->voicesInUse());
}

void PluginBase::releaseHeldVoices(int32_t instrument) {
  const int32_t i = clampInstrument(instrument);
  for (int32_t slot = 0; slot < voicePool_.voiceCount(); ++slot) {
    int32_t owner = -1;
    int32_t note = -1;
    if (voicePool_.heldNote(slot, owner, note) && owner == i) noteOff(i, NoteEvent{note, 0});
  }
}

int32_t PluginBase::pitchBendAmount(int32_t instrument) {
  return instrumentSettings_.value(clampInstrument(instrument),
                                   InstrumentSettings::kPitchBendAmount);
}

void PluginBase::setPitchBendAmount(int32_t instrument, int32_t semitones) {
  instrumentSettings_.setValue(clampInstrument(instrument), InstrumentSettings::kPitchBendAmount,
                               semitones);
}

float PluginBase::velocityCurve() {
  return globalSettings_.normalized(0, GlobalSettings::kVelCurve);
}

// "Glo Tune" as a pitch offset: octaves above 440 Hz, in pitch units of four octaves.
float PluginBase::globalPitchOffset() {
  const float tune = globalSettings_.realValue(0, GlobalSettings::kGloTune);
  if (!(tune > 0.0f)) return 0.0f;
  return std::log2(tune / kReferenceTuning) / kOctavesPerPitchUnit;
}

uint32_t PluginBase::milliseconds() {
  return platform::Clock::milliseconds();
}

void PluginBase::sleepMilliseconds(uint32_t milliseconds) {
  platform::Clock::sleep(milliseconds);
}
