#include "plugin/OrbexPlugin.h"

#include "plugin/AntiDenormal.h"
#include "plugin/ReceiveChannel.h"
#include "vst/AEffect.h"

namespace {
constexpr int32_t kPresetNameLength = 320;
constexpr int32_t kFirstChorusLfoOrder = 3;  // the chorus's LFOs follow the voices' three
constexpr int32_t kMonoLfoCount = 3;
// LFO increments are per control step.
constexpr double kSamplesPerControlStepInverse = 1.0 / kControlStepSamples;
// The per-voice groups in record order; the four named ones carry buses.
enum VoiceGroup : int32_t {
  kLfo1Group,
  kLfo2Group,
  kLfo3Group,
  kAmpEnvelopeGroup,
  kFilterEnvelopeGroup,
  kGlideGroup,
  kPitch1Group,
  kPitch2Group,
  kDistortionGroup,
  kFilterGroup,
  kVoiceGroupCount
};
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
  installHostParameterTable();  // OrbexParameters.cpp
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
  Chorus& chorus = instrument_.chorus();
  groups.chorus = registerModuleGroup(&chorus, sizeof(Chorus), 0, 1);
  for (int32_t k = 0; k < Chorus::kLfoCount; ++k)
    registerModuleGroup(&chorus.lfo(k), sizeof(Lfo), kFirstChorusLfoOrder + k, 1);

  // One sparse group per voice module, in record order, each begun with voice 0's module.
  OrbexVoice& first = voices_[0];
  ModuleBase* const firstModules[kVoiceGroupCount] = {
      &first.lfo(0),           &first.lfo(1),  &first.lfo(2),        &first.ampEnvelope(),
      &first.filterEnvelope(), &first.glide(), &first.oscillator(0), &first.oscillator(1),
      &first.distortion(),     &first.filter()};
  const int32_t orders[kVoiceGroupCount] = {0, 1, 2, 0, 1, 0, 0, 1, 0, 0};
  int32_t voiceGroups[kVoiceGroupCount];
  for (int32_t m = 0; m < kVoiceGroupCount; ++m)
    voiceGroups[m] = registerModuleGroupSparse(firstModules[m], orders[m], kVoiceCount);
  for (int32_t v = 1; v < kVoiceCount; ++v) {
    OrbexVoice& voice = voices_[v];
    ModuleBase* const modules[kVoiceGroupCount] = {
        &voice.lfo(0),           &voice.lfo(1),  &voice.lfo(2),        &voice.ampEnvelope(),
        &voice.filterEnvelope(), &voice.glide(), &voice.oscillator(0), &voice.oscillator(1),
        &voice.distortion(),     &voice.filter()};
    for (int32_t m = 0; m < kVoiceGroupCount; ++m) setGroupInstance(voiceGroups[m], v, modules[m]);
  }
  groups.pitch1 = voiceGroups[kPitch1Group];
  groups.pitch2 = voiceGroups[kPitch2Group];
  groups.distortion = voiceGroups[kDistortionGroup];
  groups.filter = voiceGroups[kFilterGroup];
  return groups;
}

// Voices whose LFO is "mono" follow the instrument's shared phase, which runs at voice 0's rate.
void OrbexPlugin::rateChanged() {
  for (int32_t k = 0; k < kMonoLfoCount; ++k) {
    const bool mono = synGlo_.value(0, SynGloIns::kLfo0Mono + k) != 0;
    const Lfo& lfo = voices_[0].lfo(k);
    instrument_.setSharedLfo(k, mono ? lfo.phaseIncrement(0) * kSamplesPerControlStepInverse : 0.0,
                             mono && lfo.isTempoSynced(0));
  }
}

void OrbexPlugin::initInstrumentDefaults() {
  InstrumentSettings& settings = instrumentSettings();
  settings.setValue(0, InstrumentSettings::kInsChIdx, ReceiveChannel::kAllChannels);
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
