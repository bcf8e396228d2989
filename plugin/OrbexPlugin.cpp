#include "plugin/OrbexPlugin.h"

#include "modules/TextLimits.h"
#include "plugin/AntiDenormal.h"
#include "plugin/ProductEditor.h"
#include "plugin/ReceiveChannel.h"
#include "vst/AEffect.h"

namespace {
constexpr int32_t kPresetNameLength = kTextBufferSize;
constexpr int32_t kFirstChorusLfoOrder = 3;  // the chorus's LFOs follow the voices' three
constexpr int32_t kMonoLfoCount = 3;
// LFO increments are per control step.
constexpr double kSamplesPerControlStepInverse = 1.0 / kControlStepSamples;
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
  // A build without a window backend for its system (ORBEX_EDITOR off) has no editor to offer.
  // Otherwise an editor that cannot be made leaves the object half made: no preset lists, the
  // loading counter at 1.
  if constexpr (ORBEX_EDITOR) {
    AEffEditor* productEditor = createProductEditor(*this);
    if (!productEditor) return;
    setEditor(productEditor);
  }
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
  synth_.wavetable(0).attach(true);
  synth_.wavetable(1).attach(false);

  setInstrument(0, &synth_.instrument());
  setSynthGlobal(&synth_.synGlo());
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
  synth_.wire(this, streams);
  for (int32_t v = 0; v < kVoiceCount; ++v) setVoice(v, &synth_.voice(v));
  registerGroups();
  // The chorus starts playing at init, which reads its table: after the registration built it.
  synth_.instrument().init(this, 0, &synth_.synGlo());
  selectProgram(0, 0);
}

// Groups 0 and 1 (global and instrument settings) come from the framework's open; these follow
// in the order of module records in chunks and bank files. Single modules take the fixed-stride
// form; the per-voice kinds the sparse form with voice 0's module, completed voice by voice.
void OrbexPlugin::registerGroups() {
  registerModuleGroup(&synth_.synGlo(), sizeof(SynGloIns), 0, 1);
  registerModuleGroup(&synth_.wavetable(0), sizeof(WavetableOscillator), 0, 1);
  registerModuleGroup(&synth_.wavetable(1), sizeof(WavetableOscillator), 1, 1);
  Chorus& chorus = synth_.instrument().chorus();
  registerModuleGroup(&chorus, sizeof(Chorus), 0, 1);
  for (int32_t k = 0; k < Chorus::kLfoCount; ++k)
    registerModuleGroup(&chorus.lfo(k), sizeof(Lfo), kFirstChorusLfoOrder + k, 1);

  for (int32_t m = 0; m < OrbexSynth::kVoiceModuleCount; ++m) {
    const int32_t group = registerModuleGroupSparse(&synth_.voiceModule(0, m),
                                                    OrbexSynth::kVoiceModuleOrder[m], kVoiceCount);
    for (int32_t v = 1; v < kVoiceCount; ++v) setGroupInstance(group, v, &synth_.voiceModule(v, m));
  }
}

// Voices whose LFO is "mono" follow the instrument's shared phase, which runs at voice 0's rate.
void OrbexPlugin::rateChanged() {
  for (int32_t k = 0; k < kMonoLfoCount; ++k) {
    const bool mono = synth_.synGlo().value(0, SynGloIns::kLfo1Mono + k) != 0;
    const Lfo& lfo = synth_.voice(0).lfo(k);
    synth_.instrument().setSharedLfo(
        k, mono ? lfo.phaseIncrement(0) * kSamplesPerControlStepInverse : 0.0,
        mono && lfo.isTempoSynced(0));
  }
}

void OrbexPlugin::initInstrumentDefaults() {
  InstrumentSettings& settings = instrumentSettings();
  settings.setValue(0, InstrumentSettings::kInsChIdx, ReceiveChannel::kAllChannels);
  settings.setValue(0, InstrumentSettings::kOutput, 0);
  settings.setValue(0, InstrumentSettings::kMute, 0);
  settings.setValue(0, InstrumentSettings::kSolo, 0);
  Chorus& chorus = synth_.instrument().chorus();
  chorus.setValue(0, Chorus::kOffOn, 1);
  chorus.setValue(0, Chorus::kTimeSpread, 30);
  chorus.setValue(0, Chorus::kSpeedSpread, 30);
  chorus.setValue(0, Chorus::kMode, 1);
  chorus.setValue(0, Chorus::kInvert, 0);
  synth_.voice(0).distortion().setValue(0, Distortion::kType, 0);
  globalSettings().setMaximum(0, GlobalSettings::kEditIns, kInstrumentCount - 1);
}
