// The plug-in's side of the engine boundary: the note calls forwarded to voice assignment
// (VoiceAssignment), the settings the engine reads and writes, and the clock. Audio thread, inside
// an instrument's processBlock; nothing here allocates, locks or does I/O.
#include <cmath>

#include "platform/Clock.h"
#include "plugin/PluginBase.h"

namespace {
constexpr float kReferenceTuning = 440.0f;  // Hz of A above middle C
constexpr float kOctavesPerPitchUnit = 4.0f;
}  // namespace

bool PluginBase::acceptsNote(int32_t instrument, int32_t channel, int32_t note, int32_t velocity) {
  return voiceAssignment_.acceptsNote(clampInstrument(instrument), channel, note, velocity);
}

void PluginBase::noteOn(int32_t instrument, const NoteEvent& event) {
  const int32_t i = clampInstrument(instrument);
  InstrumentEngine* engine = this->instrument(i);
  if (!engine) return;
  bool stolen = false;
  const int32_t slot = voiceAssignment_.assign(i, *engine, event, stolen);
  if (slot < 0) return;
  startVoice(i, slot, stolen);
  engine->setLastNote(event.note);
}

void PluginBase::startVoice(int32_t instrument, int32_t slot, bool stolen) {
  if (InstrumentEngine* engine = this->instrument(instrument))
    voiceAssignment_.start(instrument, *engine, slot, stolen);
}

void PluginBase::noteOff(int32_t instrument, const NoteEvent& event) {
  voiceAssignment_.release(clampInstrument(instrument), this->instrument(instrument), event);
}

void PluginBase::freeVoice(int32_t slot) {
  voiceAssignment_.freeVoice(slot);
}

void PluginBase::releaseHeldVoices(int32_t instrument) {
  voiceAssignment_.releaseHeld(clampInstrument(instrument), this->instrument(instrument));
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

bool PluginBase::songPosition(int32_t& samplesPerBar, int32_t& position) {
  return cycle_.songPosition(getSampleRate(), samplesPerBar, position);
}
