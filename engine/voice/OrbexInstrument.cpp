#include "engine/voice/OrbexInstrument.h"

#include <functional>

#include "engine/voice/EngineHost.h"
#include "engine/voice/OrbexVoice.h"

OrbexInstrument::OrbexInstrument() {
  legatoAllowed_ = true;
  setModule(0, &chorus_);
}

void OrbexInstrument::init(EngineHost* plugin, int32_t instrumentIndex, SynGloIns* synGlo) {
  InstrumentEngine::init(plugin, instrumentIndex, kVoices);
  synGlo_ = synGlo;
  chorus_.noteOn(instrument_, NoteEvent{60, 100}, false, false);
}

OrbexVoice* OrbexInstrument::productVoice(VoiceBase* voice) const {
  const std::less<const VoiceBase*> before;
  const VoiceBase* first = laneVoices_;
  const VoiceBase* last = laneVoices_ + (kVoices - 1);
  if (!voice || before(voice, first) || before(last, voice)) return nullptr;
  return static_cast<OrbexVoice*>(voice);
}

// Every voice's control pass runs in pool order (as each voice's render would run it), the ones
// the lanes take into their columns; then the lanes render those together. Voices are freed
// after all of them have rendered, in pool order.
void OrbexInstrument::renderVoices(float* outL, float* outR, int32_t samples) {
  if (lanes_.width() == lanes::kScalarLanes || !laneVoices_) {
    InstrumentEngine::renderVoices(outL, outR, samples);
    return;
  }
  int32_t finished[kVoices];
  int32_t finishedCount = 0;
  lanes_.begin(samples, instrumentBus_, counters_.inUse);
  for (int32_t slot = pool_->firstOf(instrument_); slot >= 0; slot = pool_->nextOf(instrument_)) {
    VoiceBase* voice = voices_[slot];
    OrbexVoice* product = productVoice(voice);
    bool done = true;
    if (!product || !lanes_.add(*product, done)) {
      clearVoiceBuses(samples);
      done = !voice || voice->render(outL, outR, samples);
    }
    if (voice) publishControllers(*voice);
    if (done && finishedCount < kVoices) finished[finishedCount++] = slot;
  }
  lanes_.render();
  for (int32_t i = 0; i < finishedCount; ++i) plugin_->freeVoice(finished[i]);
}

void OrbexInstrument::postProcess(float* outL, float* outR, int32_t samples) {
  wasActive_ = wasActive_ || counters_.inUse > 0;
  chorus_.setInstrumentBus(instrument_, 0, outL);
  chorus_.setInstrumentBus(instrument_, 1, outR);
  active_ = chorus_.processWithTail(wasActive_, samples);
  wasActive_ = counters_.inUse > 0;
}
