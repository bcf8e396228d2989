#include "plugin/OrbexPlugin.h"

#include "plugin/AntiDenormal.h"
#include "vst/AEffect.h"

namespace {
constexpr int32_t kPresetNameLength = 320;
constexpr int32_t kAllChannels = 16;
}  // namespace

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

  // Oscillator 1 builds the shared waveform set of the rate, oscillator 2 takes it.
  wavetable1_.attach(true);
  wavetable2_.attach(false);

  setInstrument(0, &instrument_);
  setSynthGlobal(&synGlo_);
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
  float* streams[OrbexVoice::kStreamCount];
  for (int32_t s = 0; s < OrbexVoice::kStreamCount; ++s) streams[s] = paramStream(s);
  for (int32_t v = 0; v < kVoiceCount; ++v) {
    voices_[v].init(this, &synGlo_, &wavetable1_, &wavetable2_, streams);
    setVoice(v, &voices_[v]);
  }

  const SynthGroups groups = registerGroups();

  const float* silent = AntiDenormal::buffer();
  registerSharedBus(buses_[kOscillatorBus], groups.distortion, 0, silent);
  registerSharedBus(buses_[kDistortionBus], groups.filter, 0, silent);
  registerSharedBus(buses_[kFilterBus], groups.chorus, 0, silent);

  registerInstrumentRoute("Osc 0", groups.pitch1, 0, buses_[kOscillatorBus], -1, 0);
  registerInstrumentRoute("Osc 1", groups.pitch2, 0, buses_[kOscillatorBus], -1, 0);
  registerInstrumentRoute("Dist", groups.distortion, 0, buses_[kDistortionBus], -1, 0);
  registerInstrumentRoute("Fil 0", groups.filter, 0, buses_[kFilterBus], -1, 0);

  instrument_.init(this, 0, &synGlo_);
  instrument_.setBuses(buses_[kFilterBus], buses_[kOscillatorBus], buses_[kDistortionBus]);
  selectProgram(0, 0);
}

// Groups 0 and 1 (global and instrument settings) come from the framework's open; these follow
// in the order of module records in chunks and bank files. Single modules take the fixed-stride
// form; the per-voice kinds the sparse form with voice 0's module, completed voice by voice.
OrbexPlugin::SynthGroups OrbexPlugin::registerGroups() {
  SynthGroups groups;
  registerModuleGroup(&synGlo_, sizeof(SynGloIns), 0, 1);
  registerModuleGroup(&wavetable1_, sizeof(WavetableOscillator), 0, 1);
  registerModuleGroup(&wavetable2_, sizeof(WavetableOscillator), 1, 1);
  groups.chorus = registerModuleGroup(&instrument_.chorus(), sizeof(Chorus), 0, 1);
  // The chorus's four LFOs (orders 3..6), then LFO 1..3 of the voices (orders 0..2), take their
  // places here when the LFO modules exist.
  OrbexVoice& first = voices_[0];
  groups.ampEnvelope = registerModuleGroupSparse(&first.ampEnvelope(), 0, kVoiceCount);
  groups.filterEnvelope = registerModuleGroupSparse(&first.filterEnvelope(), 1, kVoiceCount);
  // The glide (order 0) takes its place here when the glide module exists.
  groups.pitch1 = registerModuleGroupSparse(&first.oscillator(0), 0, kVoiceCount);
  groups.pitch2 = registerModuleGroupSparse(&first.oscillator(1), 1, kVoiceCount);
  groups.distortion = registerModuleGroupSparse(&first.distortion(), 0, kVoiceCount);
  groups.filter = registerModuleGroupSparse(&first.filter(), 0, kVoiceCount);
  for (int32_t v = 1; v < kVoiceCount; ++v) {
    OrbexVoice& voice = voices_[v];
    setGroupInstance(groups.ampEnvelope, v, &voice.ampEnvelope());
    setGroupInstance(groups.filterEnvelope, v, &voice.filterEnvelope());
    setGroupInstance(groups.pitch1, v, &voice.oscillator(0));
    setGroupInstance(groups.pitch2, v, &voice.oscillator(1));
    setGroupInstance(groups.distortion, v, &voice.distortion());
    setGroupInstance(groups.filter, v, &voice.filter());
  }
  return groups;
}

void OrbexPlugin::initInstrumentDefaults() {
  InstrumentSettings& settings = instrumentSettings();
  settings.setValue(0, InstrumentSettings::kInsChIdx, kAllChannels);
  settings.setValue(0, InstrumentSettings::kOutput, 0);
  settings.setValue(0, InstrumentSettings::kMute, 0);
  settings.setValue(0, InstrumentSettings::kSolo, 0);
  Chorus& chorus = instrument_.chorus();
  chorus.setValue(0, Chorus::kOffOn, 1);
  chorus.setValue(0, Chorus::kTimeSpread, 30);
  chorus.setValue(0, Chorus::kSpeedSpread, 30);
  chorus.setValue(0, Chorus::kMode, 1);
  chorus.setValue(0, Chorus::kInvert, 0);
  voices_[0].distortion().setValue(0, Distortion::kType, 0);
  globalSettings().setMaximum(0, GlobalSettings::kEditIns, kInstrumentCount - 1);
}
