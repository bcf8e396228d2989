#include "engine/voice/OrbexSynth.h"

void OrbexSynth::wire(EngineHost* host, float* const* streams) {
  float* const oscillators = buses_[kOscillatorBus];
  float* const distortion = buses_[kDistortionBus];
  float* const filter = buses_[kFilterBus];
  for (int32_t v = 0; v < kVoiceCount; ++v) {
    OrbexVoice& voice = voices_[v];
    voice.init(host, &synGlo_, &wavetable1_, &wavetable2_, streams);
    voice.setInstruments(instruments_, 1);
    voice.oscillator(0).setInstrumentBus(0, 0, oscillators);
    voice.oscillator(1).setInstrumentBus(0, 0, oscillators);
    voice.distortion().setSharedBus(0, oscillators);
    voice.distortion().setInstrumentBus(0, 0, distortion);
    voice.filter().setSharedBus(0, distortion);
    voice.filter().setInstrumentBus(0, 0, filter);
    voiceTable_[v] = &voice;
  }
  instrument_.chorus().setSharedBus(0, filter);
  instrument_.init(host, 0, &synGlo_);
  instrument_.setBuses(filter, oscillators, distortion);
}

ModuleBase& OrbexSynth::voiceModule(int32_t voice, VoiceModule kind) {
  OrbexVoice& v = voices_[voice];
  switch (kind) {
    case kLfo1:
      return v.lfo(0);
    case kLfo2:
      return v.lfo(1);
    case kLfo3:
      return v.lfo(2);
    case kAmpEnvelope:
      return v.ampEnvelope();
    case kFilterEnvelope:
      return v.filterEnvelope();
    case kGlide:
      return v.glide();
    case kPitch1:
      return v.oscillator(0);
    case kPitch2:
      return v.oscillator(1);
    case kDistortion:
      return v.distortion();
    case kFilter:
    default:
      return v.filter();
  }
}
