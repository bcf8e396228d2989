#include "plugin/OrbexPlugin.h"

#include "vst/AEffect.h"

namespace {
constexpr int32_t kPresetNameLength = 320;
}

PluginSetup OrbexPlugin::productSetup(audioMasterCallback host) {
  PluginSetup setup;
  setup.host = host;
  setup.chunkBufferCount = 1;
  setup.programCount = kProgramCount;
  setup.hostParamTableSize = kHostParamTableSize;
  setup.visibleParamCount = kVisibleParamCount;
  setup.paramsPerInstrument = kParamsPerInstrument;
  setup.instrumentCount = kInstrumentCount;
  setup.voiceCount = kVoiceCount;
  setup.outputSelectorCount = 1;
  setup.productName = kProductName;
  setup.version = kVersion;
  setup.settingsName = kProductName;
  setup.identifierList = "QRTP,QRTQ,QRTL";
  return setup;
}

OrbexPlugin::OrbexPlugin(audioMasterCallback host) : PluginBase(productSetup(host)) {
  ++loadingCounter_;
  setUniqueID(vstFourCharCode('Q', 'R', 'T', 'P'));
  // The editor is created here; construction then sets up the preset lists, as it does after
  // the editor was made.
  programList().init(kPresetNameLength, "empty", {"fxp"});
  bankList().init(kPresetNameLength, "empty", {});
  loadingCounter_ = 0;
}

OrbexPlugin::~OrbexPlugin() {
  stopIdleWork();
}

void OrbexPlugin::open() {
  if (isOpen()) return;
  PluginBase::open();
  // An allocation failed: the object stays closed and a later call tries again.
  if (!isOpenComplete()) return;
  ++loadingCounter_;

  setSpecialEntries(kControllerSwitchEntry, kDummyEntry);
  setOutputCounts(1, 0);
  globalSettings().setValue(0, GlobalSettings::kStereoOuts, 1);
  globalSettings().setValue(0, GlobalSettings::kMonoOuts, 0);
  if (getHostCallback()) setNumOutputs(2);

  buildSynth();
  resetSound();
  initInstruments();
  setOpened(isOpenComplete());
  refreshInstrument(0);
  suspend();
  loadingCounter_ = 0;
}

void OrbexPlugin::buildSynth() {
  // Groups 0 and 1 (global and instrument settings) are registered by the framework's open.
  // The synthesizer's groups follow in their fixed order from group 2 on: the synth-global
  // module, the two wavetable oscillators, the chorus and its four LFOs (fixed stride, one
  // instance each), then the ten per-voice kinds in the sparse form, completed voice by voice;
  // then the shared buses, the instrument routes and instrument 0. The engine layer provides
  // those modules; until it does, the registry holds the settings groups alone and the object
  // has no instrument, so it opens and answers the host but never renders.
  selectProgram(0, 0);
}

void OrbexPlugin::initInstrumentDefaults() {
  InstrumentSettings& settings = instrumentSettings();
  settings.setValue(0, InstrumentSettings::kInsChIdx, 16);
  settings.setValue(0, InstrumentSettings::kOutput, 0);
  settings.setValue(0, InstrumentSettings::kMute, 0);
  settings.setValue(0, InstrumentSettings::kSolo, 0);
  globalSettings().setMaximum(0, GlobalSettings::kEditIns, kInstrumentCount - 1);
}
