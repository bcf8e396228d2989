#pragma once
// The product: one instrument of 24 voices on the framework plug-in object. It owns the
// synthesizer (OrbexSynth: two wavetable oscillator modules, the instrument with its chorus, the
// synth-global module, 24 voices and three audio buses, wired by the engine itself), registers
// its modules in the fixed group order that chunks and bank files follow, and sets the
// instrument defaults.
//
// Threads and lifecycle as in PluginBase.

#include <cstdint>

#include "engine/modulators/Lfo.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/OrbexInstrument.h"
#include "engine/voice/OrbexSynth.h"
#include "engine/voice/OrbexVoice.h"
#include "engine/voice/SynGloIns.h"
#include "plugin/HostParameterTable.h"
#include "plugin/PluginBase.h"

class OrbexPlugin : public PluginBase {
 public:
  static constexpr int32_t kInstrumentCount = 1;
  static constexpr int32_t kVoiceCount = OrbexSynth::kVoiceCount;
  static constexpr int32_t kProgramCount = 128;
  static constexpr int32_t kHostParamTableSize = HostParameterTable::kSize;
  static constexpr int32_t kVisibleParamCount = HostParameterTable::kVisibleCount;
  static constexpr int32_t kParamsPerInstrument = 256;
  static constexpr int32_t kControllerSwitchEntry = HostParameterTable::kControllerSwitch;
  static constexpr int32_t kDummyEntry = HostParameterTable::kDummy;
  static_assert(kHostParamTableSize < kMaxHostParamTableSize &&
                    kVisibleParamCount <= kHostParamTableSize,
                "the product's host table fits the framework's");
  static constexpr const char* kProductName = "Orbex";
  static constexpr const char* kVersion = "2.2.2";

  // The three audio buses (OrbexSynth): oscillators into distortion into filter; the filter
  // bus sums the voices and feeds the chorus.
  using Bus = OrbexSynth::Bus;
  static constexpr Bus kOscillatorBus = OrbexSynth::kOscillatorBus;
  static constexpr Bus kDistortionBus = OrbexSynth::kDistortionBus;
  static constexpr Bus kFilterBus = OrbexSynth::kFilterBus;

  // The construction parameters of the product.
  static PluginSetup productSetup(audioMasterCallback host);

  explicit OrbexPlugin(audioMasterCallback host);
  ~OrbexPlugin() override;

  void open() override;
  void initInstrumentDefaults() override;
  void rateChanged() override;
  // Programs and banks are the files and sub-folders of kPresetFolder beside the library
  // (PluginPrograms.cpp).
  static constexpr const char* kPresetFolder = "OrbexFx/DemoFx";
  bool selectProgram(int32_t instrument, int32_t program) override;
  bool selectBank(int32_t instrument, int32_t bank) override;
  void scanPresets() override;

  // Host parameters (OrbexParameters.cpp): after the framework's reactions, the shared LFO
  // phases, the filter type and the polyphony follow the synth-global settings; command 50
  // randomizes the sound's main entries. User-interface thread.
  void parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) override;
  bool command(int32_t code, int32_t instrument, int32_t value, void* data) override;

  float* bus(Bus which) { return synth_.bus(which); }
  OrbexSynth& synth() { return synth_; }
  OrbexInstrument& orbexInstrument() { return synth_.instrument(); }
  SynGloIns& synGloIns() { return synth_.synGlo(); }
  WavetableOscillator& wavetable(int32_t which) { return synth_.wavetable(which); }
  OrbexVoice& orbexVoice(int32_t index) { return synth_.voice(index); }

 private:
  // Wires the synthesizer (OrbexSynth), registers its module groups in record order and starts
  // the instrument. From open.
  void buildSynth();
  void registerGroups();

  // The 97 host parameter entries over this object's modules, with entry 70 refreshed
  // together with 71. From open.
  void installHostParameterTable();
  // Shared phase k follows voice 0's LFO k+1 while its mono switch (kLfo1Mono + k) is on.
  void updateSharedLfo(int32_t k, bool resetPhase);

  OrbexSynth synth_;
};
