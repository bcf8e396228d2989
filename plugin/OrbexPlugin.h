#pragma once
// The product: one instrument of 24 voices on the framework plug-in object. It adds the
// synthesizer's own objects, registers its modules in the fixed group order that chunks and
// bank files follow, and sets the instrument defaults.
//
// Threads and lifecycle as in PluginBase.

#include <cstdint>

#include "plugin/PluginBase.h"

class OrbexPlugin : public PluginBase {
 public:
  static constexpr int32_t kInstrumentCount = 1;
  static constexpr int32_t kVoiceCount = 24;
  static constexpr int32_t kProgramCount = 128;
  static constexpr int32_t kHostParamTableSize = 97;
  static constexpr int32_t kVisibleParamCount = 60;
  static constexpr int32_t kParamsPerInstrument = 256;
  static constexpr int32_t kControllerSwitchEntry = 64;
  static constexpr int32_t kDummyEntry = 61;
  static constexpr int32_t kVoiceStreamCount = 11;  // parameter streams every voice shares
  static constexpr const char* kProductName = "Orbex";
  static constexpr const char* kVersion = "2.2.2";

  enum Bus { kOscillatorBus, kDistortionBus, kFilterBus, kBusCount };

  // The construction parameters of the product.
  static PluginSetup productSetup(audioMasterCallback host);

  explicit OrbexPlugin(audioMasterCallback host);
  ~OrbexPlugin() override;

  void open() override;
  void initInstrumentDefaults() override;

  float* bus(Bus which) { return buses_[which]; }

 private:
  // Registers the module groups, shared buses and instrument routes, and connects the voices
  // and the instrument. From open.
  void buildSynth();

  float buses_[kBusCount][kBusLength] = {};
};
