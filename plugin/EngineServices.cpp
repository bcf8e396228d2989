// The plug-in's side of the engine boundary: the note calls forwarded to voice assignment
// (VoiceAssignment), the settings the engine reads and writes, and the clock. Audio thread, inside
// an instrument's processBlock; nothing here allocates, locks or does I/O.
#include <algorithm>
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

// Asked at note-ons by the instruments' LFO sync. A 4/4 bar at 120 beats per minute is the
// first answer; a host position beyond the 32-bit range is held at its end.
bool PluginBase::songPosition(int32_t& samplesPerBar, int32_t& position) {
  const double rate = getSampleRate();
  samplesPerBar = static_cast<int32_t>(2.0 * rate + 0.1);
  position = 0;
  constexpr VstInt32 kNeeded = kVstPpqPosValid | kVstTempoValid;
  const VstTimeInfo* time = getTimeInfo(kNeeded | kVstTransportPlaying);
  if (!time || (time->flags & kNeeded) != kNeeded || !(time->tempo > 0.0)) return false;
  const double bar = 240.0 / time->tempo * rate + 0.1;
  constexpr double kLimit = 2.0e9;  // leaves room for the render position within a block
  samplesPerBar = static_cast<int32_t>(std::clamp(bar, 0.0, kLimit));
  position = std::isfinite(time->samplePos)
                 ? static_cast<int32_t>(std::clamp(time->samplePos, -kLimit, kLimit))
                 : 0;
  return (time->flags & kVstTransportPlaying) != 0;
}
