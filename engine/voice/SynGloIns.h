#pragma once
// The settings of an instrument that belong to no single sound module: program name, main
// volume, the modulation matrix (24 routes stored, the first four evaluated by the voices),
// routing switches, detune, oscillator balance, per-note variation, filter type, unison spread,
// the mono switches of the LFOs and the number of voices. One parameter set per instrument.
//
// Units of the values the voices read (realValue unless noted): "Main Vol." decibelGain;
// "Mod.Amount" -1..1; "EnvDepth0" 0..1; "Detune" cents 0..100; "Osc Bal" 0..1; "Exactness"
// 0.90..1.00; "Spread" cents 0..50; list values as their integer value.
//
// The mono switches of LFO 1..3 are kLfo1Mono..kLfo3Mono, counted from 1 as the host's "LFO 1
// Mono" is; their rows keep their stored names, which count from 0 ("LFO 0 Mono ", ...).

#include <cstdint>

#include "modules/ModuleBase.h"

class SynGloIns : public ModuleBase {
 public:
  static constexpr int32_t kRoutes = 24;
  static constexpr int32_t kEvaluatedRoutes = 4;

  enum Param : int32_t {
    kUndefined = 0,                     // never defined
    kProgramName = 1,                   // "PrgName"
    kMainVolume = 2,                    // "Main Vol."
    kScaleCentre = 3,                   // "Scal.Centr", stored only
    kModSource = 4,                     // "Mod.Source" of route k (1..24) at kModSource + k - 1
    kModAmount = kModSource + kRoutes,  // 28: "Mod.Amount"
    kModDestination = kModAmount + kRoutes,  // 52: "Mod.Dest."
    kDmVolume = kModDestination + kRoutes,   // 76: "DMVol", stored only
    kDmVelocity,                             // "DMVel": velocity scales the main amplitude
    kDmWheel,                                // "DMWh ": the pitch wheel bends the pitch
    kPresetSavePath,
    kPresetLoadPath,
    kEnvDepth,        // 81: "EnvDepth0", filter envelope depth
    kPeToOsc0,        // stored only
    kPeToOsc1,        // stored only
    kGlideRetrigAmp,  // stored only
    kGlideRetrigFil,  // stored only
    kDetune,          // 86
    kOscBalance,      // 87: "Osc Bal"
    kExactness,       // 88
    kFilterType,      // 89: "Fil Type", 0..3 = LP12, LP24, BP12, HP12
    kFilterInvert,    // 90: "Fil Inv"
    kSpread,          // 91
    kLfo1Mono,        // 92: "LFO 0 Mono "
    kLfo2Mono,        // 93: "LFO 1 Mono "
    kLfo3Mono,        // 94: "LFO 2 Mono "
    kVoices,          // 95: 1 = "mono", 2..12, 13 = "all"
    kParamCount
  };

  // Values of "Mod.Source" (-1: none).
  enum Source : int32_t {
    kNoSource = -1,
    kNoteLog,
    kNoteLinear,
    kVelocity,
    kPolyAftertouch,
    kMonoAftertouch,
    kPitchWheelSource,
    kModulationWheelSource,
    kBreathSource,
    kFootSource,
    kExpressionSource,
    kCc16Source,
    kCc19Source = kCc16Source + 3,
    kAmpEnvelopeSource,
    kFilterEnvelopeSource,
    kLfo1Source,
    kConstantSource,
    kSourceCount
  };

  // Values of "Mod.Dest." (-1: none).
  enum Destination : int32_t {
    kNoDestination = -1,
    kAmplitudeOsc1,
    kAmplitudeOsc2,
    kPitchOsc1,
    kPitchOsc2,
    kSymmetryOsc1,
    kSymmetryOsc2,
    kCutoffFilter,
    kResonanceFilter,
    kMainAmplitude,
    kMainPitch,
    kModulationDepth1,
    kModulationDepth2,
    kLfo1Speed,
    kDestinationCount
  };

  static constexpr int32_t kVoicesAll = 13;

  // User-interface thread, while the plug-in opens.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;

  // The instrument polyphony a "Voices" value asks for: "all" is the maximum.
  static int32_t polyphonyFor(int32_t voicesValue, int32_t maxVoices);
};
