#pragma once
// The product instrument: the instrument engine with the chorus as its only module. After the
// voices of a chunk have been summed into the filter bus, the chorus turns it into the stereo
// output and keeps running for its tail after the last voice has ended.

#include <cstdint>

#include "engine/effects/Chorus.h"
#include "engine/voice/InstrumentEngine.h"

class SynGloIns;

class OrbexInstrument : public InstrumentEngine {
 public:
  static constexpr int32_t kVoices = InstrumentEngine::kMaxVoicesLimit;

  OrbexInstrument();

  // User-interface thread, while the plug-in opens, after the module tables are built: 24
  // voices, the instrument's synth-global module, and the chorus starts playing (note 60).
  void init(EngineHost* plugin, int32_t instrumentIndex, SynGloIns* synGlo);
  // Routes the chorus to the chunk's outputs and runs it while voices sound and for its tail;
  // the instrument stays active while the chorus answers that it produced sound.
  void postProcess(float* outL, float* outR, int32_t samples) override;
  float effectTailSeconds() const override { return chorus_.tailTime(); }

  Chorus& chorus() { return chorus_; }
  SynGloIns* synGlo() const { return synGlo_; }

 private:
  using InstrumentEngine::init;

  Chorus chorus_;
  SynGloIns* synGlo_ = nullptr;
  bool wasActive_ = false;
};
