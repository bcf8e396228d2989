/*
 * Holds the constant rows that tie host entries to a module kind and one of its parameters, and
 * turns them into records that point at real module objects. A row's position is its entry number,
 * so the order binds as much as the content: the size assertion catches a missing or extra row,
 * but not two swapped ones. Callers either look up one row, which needs no module objects, or have
 * the whole table written out, which replaces the module kinds with pointers. The list of entries
 * to randomize refers to rows by the same numbers and has to move with them.
 */
#include "plugin/HostParameterTable.h"

#include <iterator>

#include "engine/effects/Chorus.h"
#include "engine/effects/Distortion.h"
#include "engine/filter/VoiceFilter.h"
#include "engine/modulators/Envelope.h"
#include "engine/modulators/Glide.h"
#include "engine/modulators/Lfo.h"
#include "engine/modulators/VoiceLfo.h"
#include "engine/oscillators/VoiceOscillator.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/SynGloIns.h"
#include "settings/ControllerAssignment.h"
#include "settings/GlobalSettings.h"
#include "settings/InstrumentSettings.h"
#include "settings/SysGlo.h"
#include "settings/TuningModule.h"

namespace {
using Table = HostParameterTable;
// Stands in the instrument column where the current instrument is meant. Four rows carry a fixed 0
// instead, 64, 67, 90 and 92, because their modules keep a single set of values. The number -1
// also appears in the parameter column, where it means that there is no parameter, so the two
// columns must not be read alike.
constexpr int32_t kCurrent = Table::kCurrentInstrument;
// Marks three rows: 70, 95 and 96. Rows 95 and 96 name the same module and parameter as rows 53
// and 54, so one parameter can stand behind two entries. A search by module and parameter that
// stops at its first match finds 53 and not 95.
constexpr bool kReadOnly = true;
// Fills the name column of rows 60 to 96, so 37 rows share one text and a name cannot identify an
// entry; only the row number can. The same goes for "reserved", which ten rows below 60 carry
// although they name real modules and parameters.
constexpr const char* kHidden = "hidden";  // only the editor sees these; the name is never shown

using Osc = WavetableOscillator;
using Syn = SynGloIns;
using Env = Envelope;
using Ins = InstrumentSettings;

// clang-format off
const Table::Row kRows[] = {
    {"Osc 1 Wave 1",     Table::kWavetable1,     Osc::kWave1,                 kCurrent, false},  // 0
    {"Osc 2 Wave 1",     Table::kWavetable2,     Osc::kWave1,                 kCurrent, false},
    {"Osc 1 Wave 2",     Table::kWavetable1,     Osc::kWave2,                 kCurrent, false},
    {"Osc 2 Wave 2",     Table::kWavetable2,     Osc::kWave2,                 kCurrent, false},
    {"Osc 1 Range 1",    Table::kWavetable1,     Osc::kRange1,                kCurrent, false},
    {"Osc 2 Range 1",    Table::kWavetable2,     Osc::kRange1,                kCurrent, false},
    {"Osc 1 Range 2",    Table::kWavetable1,     Osc::kRange2,                kCurrent, false},
    {"Osc 2 Range 2",    Table::kWavetable2,     Osc::kRange2,                kCurrent, false},
    {"Osc 1 Mix",        Table::kWavetable1,     Osc::kBalance,               kCurrent, false},
    {"Osc 2 Mix",        Table::kWavetable2,     Osc::kBalance,               kCurrent, false},
    {"Filter Type",      Table::kSynthGlobal,    Syn::kFilterType,            kCurrent, false},  // 10
    {"Filter Cutoff",    Table::kFilter,         VoiceFilter::kCutoff,        kCurrent, false},
    {"Filter Resonance", Table::kFilter,         VoiceFilter::kResonance,     kCurrent, false},
    {"Filter Env-Depth", Table::kSynthGlobal,    Syn::kEnvDepth,              kCurrent, false},
    {"Filter Env Mode",  Table::kSynthGlobal,    Syn::kFilterInvert,          kCurrent, false},
    {"Amp-Env Attack",   Table::kAmpEnvelope,    Env::kAttackTime,            kCurrent, false},
    {"Fil-Env Attack",   Table::kFilterEnvelope, Env::kAttackTime,            kCurrent, false},
    {"Amp-Env Decay",    Table::kAmpEnvelope,    Env::kDecayTime,             kCurrent, false},
    {"Fil-Env Decay",    Table::kFilterEnvelope, Env::kDecayTime,             kCurrent, false},
    {"Amp-Env Sustain",  Table::kAmpEnvelope,    Env::kSustainLevel,          kCurrent, false},
    {"Fil-Env Sustain",  Table::kFilterEnvelope, Env::kSustainLevel,          kCurrent, false},  // 20
    {"Amp-Env Fade",     Table::kAmpEnvelope,    Env::kFadeTime,              kCurrent, false},
    {"Fil-Env Fade",     Table::kFilterEnvelope, Env::kFadeTime,              kCurrent, false},
    {"Amp-Env Release",  Table::kAmpEnvelope,    Env::kReleaseTime,           kCurrent, false},
    {"Fil-Env Release",  Table::kFilterEnvelope, Env::kReleaseTime,           kCurrent, false},
    {"LFO 1 Attack",     Table::kLfo1,           VoiceLfo::kAttack,           kCurrent, false},
    {"reserved",         Table::kLfo2,           VoiceLfo::kAttack,           kCurrent, false},
    {"reserved",         Table::kLfo3,           VoiceLfo::kAttack,           kCurrent, false},
    {"LFO 1 Wave",       Table::kLfo1,           Lfo::kWaveform,              kCurrent, false},
    {"reserved",         Table::kLfo2,           Lfo::kWaveform,              kCurrent, false},
    {"reserved",         Table::kLfo3,           Lfo::kWaveform,              kCurrent, false},  // 30
    {"LFO 1 Frequency",  Table::kLfo1,           Lfo::kFrequency,             kCurrent, false},
    {"reserved",         Table::kLfo2,           Lfo::kFrequency,             kCurrent, false},
    {"reserved",         Table::kLfo3,           Lfo::kFrequency,             kCurrent, false},
    {"LFO 1 Mono",       Table::kSynthGlobal,    Syn::kLfo1Mono,              kCurrent, false},
    {"reserved",         Table::kSynthGlobal,    Syn::kLfo2Mono,              kCurrent, false},
    {"reserved",         Table::kSynthGlobal,    Syn::kLfo3Mono,              kCurrent, false},
    {"LFO 1 Sync",       Table::kLfo1,           Lfo::kNoteValue,             kCurrent, false},
    {"reserved",         Table::kLfo2,           Lfo::kNoteValue,             kCurrent, false},
    {"reserved",         Table::kLfo3,           Lfo::kNoteValue,             kCurrent, false},
    {"Mod Amount 1",     Table::kSynthGlobal,    Syn::kModAmount,             kCurrent, false},  // 40
    {"Mod Amount 2",     Table::kSynthGlobal,    Syn::kModAmount + 1,         kCurrent, false},
    {"Mod Amount 3",     Table::kSynthGlobal,    Syn::kModAmount + 2,         kCurrent, false},
    {"Mod Amount 4",     Table::kSynthGlobal,    Syn::kModAmount + 3,         kCurrent, false},
    {"Main Volume",      Table::kSynthGlobal,    Syn::kMainVolume,            kCurrent, false},
    {"Glide Time",       Table::kGlide,          Glide::kTime,                kCurrent, false},
    {"Glide Mode",       Table::kGlide,          Glide::kMode,                kCurrent, false},
    {"Glide Bend",       Table::kGlide,          Glide::kBend,                kCurrent, false},
    {"Glide Time/Rate",  Table::kGlide,          Glide::kConstant,            kCurrent, false},
    {"Detune",           Table::kSynthGlobal,    Syn::kDetune,                kCurrent, false},
    {"Osc Balance",      Table::kSynthGlobal,    Syn::kOscBalance,            kCurrent, false},  // 50
    {"Precision",        Table::kSynthGlobal,    Syn::kExactness,             kCurrent, false},
    {"Voices",           Table::kSynthGlobal,    Syn::kVoices,                kCurrent, false},
    {"Spread",           Table::kSynthGlobal,    Syn::kSpread,                kCurrent, false},
    {"Chorus Wet",       Table::kChorus,         Chorus::kWet,                kCurrent, false},
    {"Chorus Time",      Table::kChorus,         Chorus::kTime,               kCurrent, false},
    {"Chorus Rate",      Table::kChorus,         Chorus::kSpeed,              kCurrent, false},
    {"Drive",            Table::kDistortion,     Distortion::kIntense,        kCurrent, false},
    {"Osc 1 Freerun",    Table::kPitch1,         VoiceOscillator::kFreeRun,   kCurrent, false},
    {"Osc 2 Freerun",    Table::kPitch2,         VoiceOscillator::kFreeRun,   kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},  // 60
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kControllerAssignment, ControllerAssignment::kOnOff, 0, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kGlobalSettings, GlobalSettings::kGloTune,    0,        false},
    {kHidden,            Table::kInstrumentSettings, Ins::kBank,              kCurrent, false},
    {kHidden,            Table::kInstrumentSettings, Ins::kProgram,           kCurrent, false},
    {kHidden,            Table::kTuning,         TuningModule::kTunFilePath,  kCurrent, kReadOnly},  // 70
    {kHidden,            Table::kTuning,         TuningModule::kLoadCommand,  kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kDmVolume,              kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kDmVelocity,            kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kDmWheel,               kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModSource,             kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModSource + 1,         kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModSource + 2,         kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModSource + 3,         kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModDestination,        kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModDestination + 1,    kCurrent, false},  // 80
    {kHidden,            Table::kSynthGlobal,    Syn::kModDestination + 2,    kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kModDestination + 3,    kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kProgramName,           kCurrent, false},
    {kHidden,            Table::kInstrumentSettings, Ins::kPresetLoadPath,    kCurrent, false},
    {kHidden,            Table::kInstrumentSettings, Ins::kPresetSavePath,    kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kSystemGlobal,   SysGlo::kKnobMovement,       0,        false},  // 90
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kGlobalSettings, GlobalSettings::kGenerationRange, 0,   false},
    {kHidden,            Table::kNoModule,       -1,                          kCurrent, false},
    {kHidden,            Table::kInstrumentSettings, Ins::kPitchBendAmount,   kCurrent, false},
    {kHidden,            Table::kSynthGlobal,    Syn::kSpread,                kCurrent, kReadOnly},
    {kHidden,            Table::kChorus,         Chorus::kWet,                kCurrent, kReadOnly},
};
// clang-format on
static_assert(std::size(kRows) == Table::kSize, "one row per host parameter entry");
}  // namespace

// Oscillator, envelope and filter controls first, then the three LFOs each with their sync,
// then the modulation amounts, detune and balance.
const int32_t HostParameterTable::kRandomizedEntries[] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 28, 31, 37, 26, 29, 32, 38, 27, 30, 33, 39, 40, 41, 42, 43, 49, 50};
// Derived from the list, so it stays right when an entry is added or removed. The header declares
// the array without a bound, which leaves other sources unable to take its size. The count comes
// to 42: entries 0 to 13, 15 to 33, 37 to 43, 49 and 50, or 14 + 19 + 7 + 2. The filter envelope
// mode (14), the mono switches (34 to 36), entries 44 to 48 and everything from 51 up are not
// varied.
const int32_t HostParameterTable::kRandomizedEntryCount =
    static_cast<int32_t>(std::size(kRandomizedEntries));

// Returns a reference into the constant table, so a caller may keep it. There is no failure
// result: a number outside the table yields a real row that belongs to another entry, and a caller
// who must tell the two apart has to check the range first.
const HostParameterTable::Row& HostParameterTable::row(int32_t entry) {
  // For example, -5 gives row 0, 53 gives row 53, and both 97 and 200 give row 96, the last one.
  return kRows[entry < 0 ? 0 : entry >= kSize ? kSize - 1 : entry];
}

// Walks the rows once and sets six fields in each record, so the array needs room for all 97. The
// module array is taken by reference with its bound in the type, so an array of any length but 20
// does not compile. A pointer in it may be null: the records of that kind then look like those of
// a row without a module. Only pointers to the modules are handed on, so the objects must live as
// long as the records are used.
void HostParameterTable::fill(HostParamEntry* entries, ModuleBase* const (&modules)[kModuleCount]) {
  // With no array to fill the call ends quietly; the caller gets no sign of it.
  if (!entries) return;
  for (int32_t k = 0; k < kSize; ++k) {
    const Row& source = kRows[k];
    HostParamEntry& entry = entries[k];
    // The record carries its own position, so it can be traced back to its row when it is passed
    // on alone.
    entry.index = k;
    entry.name = source.name;
    // Copied as it stands: -1 is not resolved to an instrument here, which is left to whoever
    // reads the record.
    entry.instrument = source.instrument;
    // The kind is the index into the array: row 11 names kFilter, which is 4, and so takes
    // modules[4]. Kind 0 is answered with null before the array is touched, so it does not matter
    // what that slot holds.
    entry.module = source.module == kNoModule ? nullptr : modules[source.module];
    // Has to follow the module assignment, since it tests the pointer just stored and not the row.
    // If the pointer for kDistortion is null, entry 57 gets -1 in place of its parameter index, so
    // a record without a module never carries a usable index.
    entry.parameter = entry.module ? source.parameter : -1;
    // Passes the mark on; nothing in this table enforces it.
    entry.readOnly = source.readOnly;
  }
}
