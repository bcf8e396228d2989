/*
 * Hands out pointers so that every voice shares the same three buses, each stage's output bus
 * being the next one's input, and the chorus reads the last of them.
 */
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
  // The chorus gets its input first, because init already starts the chorus's note.
  instrument_.chorus().setSharedBus(0, filter);
  instrument_.init(host, 0, &synGlo_);
  instrument_.setBuses(filter, oscillators, distortion);
  instrument_.attachLaneVoices(voices_);
}
