#pragma once
// The product: one instrument of 24 voices on the framework plug-in object. It adds the
// synthesizer's own objects (two wavetable oscillator modules, the instrument with its chorus,
// the synth-global module, 24 voices and three audio buses), registers its modules in the fixed
// group order that chunks and bank files follow, and sets the instrument defaults.
//
// Threads and lifecycle as in PluginBase.

#include <cstdint>

#include "engine/modulators/Lfo.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/OrbexInstrument.h"
#include "engine/voice/OrbexVoice.h"
#include "engine/voice/SynGloIns.h"
#include "plugin/HostParameterTable.h"
#include "plugin/PluginBase.h"

class OrbexPlugin : public PluginBase {
 public:
  static constexpr int32_t kInstrumentCount = 1;
  static constexpr int32_t kVoiceCount = OrbexInstrument::kVoices;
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

  // The three audio buses of 512 samples: oscillators into distortion into filter; the filter
  // bus sums the voices and feeds the chorus.
  enum Bus { kOscillatorBus, kDistortionBus, kFilterBus, kBusCount };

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

  float* bus(Bus which) { return buses_[which]; }
  OrbexInstrument& orbexInstrument() { return instrument_; }
  SynGloIns& synGloIns() { return synGlo_; }
  WavetableOscillator& wavetable(int32_t which) { return which == 0 ? wavetable1_ : wavetable2_; }
  OrbexVoice& orbexVoice(int32_t index) { return voices_[index]; }

 private:
  // The groups that buses and routes name.
  struct SynthGroups {
    int32_t chorus = -1;
    int32_t pitch1 = -1;
    int32_t pitch2 = -1;
    int32_t distortion = -1;
    int32_t filter = -1;
  };

  // Wires the voices, registers the module groups, shared buses and instrument routes, and
  // connects the instrument. From open.
  void buildSynth();
  SynthGroups registerGroups();

  // The 97 host parameter entries over this object's modules, with entry 70 refreshed
  // together with 71. From open.
  void installHostParameterTable();
  // Shared phase k follows voice 0's LFO k+1 while "LFO k Mono" is on.
  void updateSharedLfo(int32_t k, bool resetPhase);

  // Constructed in this order, destroyed in reverse (voices from the last to the first).
  WavetableOscillator wavetable1_;
  WavetableOscillator wavetable2_;
  OrbexInstrument instrument_;
  SynGloIns synGlo_;
  OrbexVoice voices_[kVoiceCount];
  float buses_[kBusCount][kBusLength] = {};
};
