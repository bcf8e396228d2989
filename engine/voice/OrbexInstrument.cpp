#include "engine/voice/OrbexInstrument.h"

OrbexInstrument::OrbexInstrument() {
  legatoAllowed_ = true;
  setModule(0, &chorus_);
}

void OrbexInstrument::init(EngineHost* plugin, int32_t instrumentIndex, SynGloIns* synGlo) {
  InstrumentEngine::init(plugin, instrumentIndex, kVoices);
  synGlo_ = synGlo;
  chorus_.noteOn(instrument_, NoteEvent{60, 100}, false, false);
}

void OrbexInstrument::postProcess(float* outL, float* outR, int32_t samples) {
  wasActive_ = wasActive_ || counters_.inUse > 0;
  chorus_.setInstrumentBus(instrument_, 0, outL);
  chorus_.setInstrumentBus(instrument_, 1, outR);
  active_ = chorus_.processWithTail(wasActive_, samples);
  wasActive_ = counters_.inUse > 0;
}
