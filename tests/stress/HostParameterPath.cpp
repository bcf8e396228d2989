/*
 * Turns a row of the host parameter table into a write on a live module. A caller looks a row up
 * by name with findEntry, or takes it from the table, where a row's number equals its position,
 * and hands it to write. There module picks the object for the row's target, and the row's
 * parameter index is passed on to that object, to its playing copies and to the plug-in. "Osc 2
 * Mix", for example, is row 9, which leads to wavetable(1) and W::kBalance. Two counters keep how
 * many writes were made and how many of them had the lock.
 */
#include "stress/HostParameterPath.h"

#include <cstring>

#include "engine/effects/Chorus.h"
#include "engine/effects/Distortion.h"
#include "engine/filter/VoiceFilter.h"
#include "engine/modulators/Envelope.h"
#include "engine/modulators/Glide.h"
#include "engine/modulators/Lfo.h"
#include "engine/modulators/VoiceLfo.h"
#include "engine/oscillators/VoiceOscillator.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/SpinLock.h"
#include "engine/voice/SynGloIns.h"
#include "plugin/OrbexPlugin.h"

namespace stresstest {

namespace {
using T = Target;
using W = WavetableOscillator;
using S = SynGloIns;
}  // namespace

// clang-format off
const HostEntry kVisibleEntries[kVisibleEntryCount] = {
    { 0, "Osc 1 Wave 1",     T::kWave1,          W::kWave1},
    { 1, "Osc 2 Wave 1",     T::kWave2,          W::kWave1},
    { 2, "Osc 1 Wave 2",     T::kWave1,          W::kWave2},
    { 3, "Osc 2 Wave 2",     T::kWave2,          W::kWave2},
    { 4, "Osc 1 Range 1",    T::kWave1,          W::kRange1},
    { 5, "Osc 2 Range 1",    T::kWave2,          W::kRange1},
    { 6, "Osc 1 Range 2",    T::kWave1,          W::kRange2},
    { 7, "Osc 2 Range 2",    T::kWave2,          W::kRange2},
    { 8, "Osc 1 Mix",        T::kWave1,          W::kBalance},
    { 9, "Osc 2 Mix",        T::kWave2,          W::kBalance},
    {10, "Filter Type",      T::kSynGlo,         S::kFilterType},
    {11, "Filter Cutoff",    T::kFilter,         VoiceFilter::kCutoff},
    {12, "Filter Resonance", T::kFilter,         VoiceFilter::kResonance},
    {13, "Filter Env-Depth", T::kSynGlo,         S::kEnvDepth},
    {14, "Filter Env Mode",  T::kSynGlo,         S::kFilterInvert},
    {15, "Amp-Env Attack",   T::kAmpEnvelope,    Envelope::kAttackTime},
    {16, "Fil-Env Attack",   T::kFilterEnvelope, Envelope::kAttackTime},
    {17, "Amp-Env Decay",    T::kAmpEnvelope,    Envelope::kDecayTime},
    {18, "Fil-Env Decay",    T::kFilterEnvelope, Envelope::kDecayTime},
    {19, "Amp-Env Sustain",  T::kAmpEnvelope,    Envelope::kSustainLevel},
    {20, "Fil-Env Sustain",  T::kFilterEnvelope, Envelope::kSustainLevel},
    {21, "Amp-Env Fade",     T::kAmpEnvelope,    Envelope::kFadeTime},
    {22, "Fil-Env Fade",     T::kFilterEnvelope, Envelope::kFadeTime},
    {23, "Amp-Env Release",  T::kAmpEnvelope,    Envelope::kReleaseTime},
    {24, "Fil-Env Release",  T::kFilterEnvelope, Envelope::kReleaseTime},
    {25, "LFO 1 Attack",     T::kLfo1,           VoiceLfo::kAttack},
    {26, "reserved",         T::kLfo2,           VoiceLfo::kAttack},
    {27, "reserved",         T::kLfo3,           VoiceLfo::kAttack},
    {28, "LFO 1 Wave",       T::kLfo1,           Lfo::kWaveform},
    {29, "reserved",         T::kLfo2,           Lfo::kWaveform},
    {30, "reserved",         T::kLfo3,           Lfo::kWaveform},
    {31, "LFO 1 Frequency",  T::kLfo1,           Lfo::kFrequency},
    {32, "reserved",         T::kLfo2,           Lfo::kFrequency},
    {33, "reserved",         T::kLfo3,           Lfo::kFrequency},
    {34, "LFO 1 Mono",       T::kSynGlo,         S::kLfo0Mono},
    {35, "reserved",         T::kSynGlo,         S::kLfo1Mono},
    {36, "reserved",         T::kSynGlo,         S::kLfo2Mono},
    {37, "LFO 1 Sync",       T::kLfo1,           Lfo::kNoteValue},
    {38, "reserved",         T::kLfo2,           Lfo::kNoteValue},
    {39, "reserved",         T::kLfo3,           Lfo::kNoteValue},
    {40, "Mod Amount 1",     T::kSynGlo,         S::kModAmount + 0},
    {41, "Mod Amount 2",     T::kSynGlo,         S::kModAmount + 1},
    {42, "Mod Amount 3",     T::kSynGlo,         S::kModAmount + 2},
    {43, "Mod Amount 4",     T::kSynGlo,         S::kModAmount + 3},
    {44, "Main Volume",      T::kSynGlo,         S::kMainVolume},
    {45, "Glide Time",       T::kGlide,          Glide::kTime},
    {46, "Glide Mode",       T::kGlide,          Glide::kMode},
    {47, "Glide Bend",       T::kGlide,          Glide::kBend},
    {48, "Glide Time/Rate",  T::kGlide,          Glide::kConstant},
    {49, "Detune",           T::kSynGlo,         S::kDetune},
    {50, "Osc Balance",      T::kSynGlo,         S::kOscBalance},
    {51, "Precision",        T::kSynGlo,         S::kExactness},
    {52, "Voices",           T::kSynGlo,         S::kVoices},
    {53, "Spread",           T::kSynGlo,         S::kSpread},
    {54, "Chorus Wet",       T::kChorus,         Chorus::kWet},
    {55, "Chorus Time",      T::kChorus,         Chorus::kTime},
    {56, "Chorus Rate",      T::kChorus,         Chorus::kSpeed},
    {57, "Drive",            T::kDistortion,     Distortion::kIntense},
    {58, "Osc 1 Freerun",    T::kPitch1,         VoiceOscillator::kFreeRun},
    {59, "Osc 2 Freerun",    T::kPitch2,         VoiceOscillator::kFreeRun},
};
// clang-format on

const HostEntry* findEntry(const char* name) {
  // The first match wins, which matters because ten rows share the name "reserved": asking for it
  // gives row 26, and the other nine can be reached by index alone. The comparison is exact,
  // including case and spaces.
  for (const HostEntry& entry : kVisibleEntries)
    if (std::strcmp(entry.name, name) == 0) return &entry;
  // An unknown name ends here, so a caller has to test the result before passing it on to write,
  // which takes a reference.
  return nullptr;
}

// Both arguments are kept as references, so the plug-in and the clock must outlive this object.
HostParameterPath::HostParameterPath(OrbexPlugin& plugin, EngineClock& lockClock)
    : plugin_(plugin), lockClock_(lockClock) {}

// Per-voice kinds resolve to voice 0's copy, and write relies on that: it finds the module's group
// by comparing this address with the group's first copy.
ModuleBase& HostParameterPath::module(Target target) {
  OrbexVoice& first = plugin_.orbexVoice(0);
  switch (target) {
    case T::kWave1:
      return plugin_.wavetable(0);
    case T::kWave2:
      return plugin_.wavetable(1);
    case T::kSynGlo:
      return plugin_.synGloIns();
    case T::kFilter:
      return first.filter();
    case T::kAmpEnvelope:
      return first.ampEnvelope();
    case T::kFilterEnvelope:
      return first.filterEnvelope();
    // Targets count from one and the voice's modules from zero, so kLfo1 is lfo(0) and "LFO 1
    // Frequency" (row 31) lands there. The same shift holds for kWave1 and kPitch1.
    case T::kLfo1:
      return first.lfo(0);
    case T::kLfo2:
      return first.lfo(1);
    case T::kLfo3:
      return first.lfo(2);
    case T::kGlide:
      return first.glide();
    case T::kPitch1:
      return first.oscillator(0);
    case T::kPitch2:
      return first.oscillator(1);
    case T::kDistortion:
      return first.distortion();
    // The chorus leaves the switch and is returned below it, so every path through the function
    // returns a module.
    case T::kChorus:
      break;
  }
  return plugin_.orbexInstrument().chorus();
}

// The result tells whether the lock was held, not whether the value was written: the write is
// carried out in both cases.
bool HostParameterPath::write(const HostEntry& entry, float position) {
  constexpr int32_t kInstrument = 0;
  ModuleBase& target = module(entry.target);
  SpinLock& lock = plugin_.orbexInstrument().parameterLock();
  // The outcome is kept because it decides the release, the second counter and the return value
  // further down.
  const bool locked = lock.acquire(&lockClock_, SpinLock::Sleeps::Long);

  // The value is stored before anyone is notified, so a copy that reads it in its reaction finds
  // the new one.
  target.setNormalized(kInstrument, entry.parameter, position);
  const ModuleRegistry& registry = plugin_.moduleRegistry();
  for (int32_t g = 0; g < registry.groupCount(); ++g) {
    const ModuleGroup* group = registry.group(g);
    // Identity of the first copy selects the group. If no group starts with this module, no copy
    // is notified here, but the plug-in still is.
    if (group->first() != &target) continue;
    for (int32_t k = 0; k < group->count; ++k) {
      ModuleBase* copy = group->at(k);
      // A slot may be null, so that test has to come first. Copies that are idle or play for
      // another instrument are passed over.
      if (copy && copy->isPlaying() && copy->currentInstrument() == kInstrument)
        copy->parameterChanged(entry.parameter);
    }
    break;
  }
  // The plug-in reacts last, after the playing copies, and still under the lock if it was
  // obtained.
  plugin_.parameterChanged(kInstrument, &target, entry.parameter);

  // Releasing without having acquired would free a lock that another thread may be holding.
  if (locked) lock.release();
  // The counters are plain integers changed after the release, so the lock does not protect them;
  // read them on the writing thread or once it has finished. writes_ minus lockedWrites_ gives the
  // writes made without the lock.
  ++writes_;
  if (locked) ++lockedWrites_;
  return locked;
}

}  // namespace stresstest
