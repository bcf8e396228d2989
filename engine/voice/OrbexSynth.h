#pragma once
// The product's voice graph: two wavetable oscillator modules, the synth-global module, the
// instrument with its chorus, 24 voices and the three audio buses of kBusSamples floats, wired
// once by `wire`:
//
//   each voice: oscillators 1 and 2 -> oscillator bus -> distortion -> distortion bus
//               -> filter -> filter bus (the voices' sum)
//   instrument: filter bus -> chorus -> the block's outputs
//
// The plug-in and the engine tests both make one. The plug-in registers its modules for the
// order of module records in chunks (`kVoiceModules` gives the per-voice kinds in that order).
//
// Threads: construction and wire on the user-interface thread, while the plug-in opens.

#include <cstddef>
#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/OrbexInstrument.h"
#include "engine/voice/OrbexVoice.h"
#include "engine/voice/SynGloIns.h"

class EngineHost;

class OrbexSynth {
 public:
  static constexpr int32_t kVoiceCount = OrbexInstrument::kVoices;
  enum Bus { kOscillatorBus, kDistortionBus, kFilterBus, kBusCount };

  // The per-voice modules are OrbexVoice's, in its record order (OrbexVoice::ModuleIndex); each
  // one's order number within its type.
  static constexpr int32_t kVoiceModuleCount = OrbexVoice::kModuleCount;
  static constexpr int32_t kVoiceModuleOrder[kVoiceModuleCount] = {0, 1, 2, 0, 1, 0, 0, 1, 0, 0};

  OrbexSynth() = default;
  OrbexSynth(const OrbexSynth&) = delete;
  OrbexSynth& operator=(const OrbexSynth&) = delete;

  // Voices onto the host, the synth-global module, the wave sources and the parameter streams
  // (OrbexVoice::kStreamCount of kStreamEntries floats); the buses as drawn above; the
  // instrument (index 0) onto the host and its buses.
  void wire(EngineHost* host, float* const* streams);

  ModuleBase& voiceModule(int32_t voice, int32_t index) { return *voices_[voice].module(index); }

  OrbexVoice& voice(int32_t index) { return voices_[index]; }
  // The voice of every slot, for InstrumentEngine::attachVoices.
  VoiceBase* const* voiceTable() const { return voiceTable_; }
  OrbexInstrument& instrument() { return instrument_; }
  SynGloIns& synGlo() { return synGlo_; }
  WavetableOscillator& wavetable(int32_t which) { return which == 0 ? wavetable1_ : wavetable2_; }
  float* bus(Bus which) { return buses_[which]; }

 private:
  // Constructed in this order, destroyed in reverse (voices from the last to the first).
  WavetableOscillator wavetable1_;
  WavetableOscillator wavetable2_;
  OrbexInstrument instrument_;
  SynGloIns synGlo_;
  OrbexVoice voices_[kVoiceCount];
  VoiceBase* voiceTable_[kVoiceCount] = {};
  InstrumentEngine* const instruments_[1] = {&instrument_};
  float buses_[kBusCount][kBusSamples] = {};
};
