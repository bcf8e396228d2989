#pragma once
// The product instrument: the instrument engine with the chorus as its only module. After the
// voices of a chunk have been summed into the filter bus, the chorus turns it into the stereo
// output and keeps running for its tail after the last voice has ended.

#include <cstdint>

#include "engine/effects/Chorus.h"
#include "engine/lanes/VoiceLanes.h"
#include "engine/voice/InstrumentEngine.h"

class OrbexVoice;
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
  // The product voices of the slots (voices[slot], as attachVoices has them), for the lanes.
  void attachLaneVoices(OrbexVoice* voices) { laneVoices_ = voices; }
  // Voices rendered side by side: 1 (each voice through its own chain, the reference), 4 (SSE2)
  // or 8 (AVX2), forced for every chunk (narrower where the CPU lacks it); 0 (the default): the
  // widest the CPU has, narrower for chunks of only a few voices. User-interface thread, while
  // no audio runs.
  void setLaneWidth(int32_t width) { lanes_.setWidth(width); }
  int32_t laneWidth() const { return lanes_.width(); }

  Chorus& chorus() { return chorus_; }
  SynGloIns* synGlo() const { return synGlo_; }

 private:
  using InstrumentEngine::init;

  void renderVoices(float* outL, float* outR, int32_t samples) override;
  // The product voice `voice` is, when it is one of the attached ones.
  OrbexVoice* productVoice(VoiceBase* voice) const;

  Chorus chorus_;
  VoiceLanes lanes_;
  OrbexVoice* laneVoices_ = nullptr;
  SynGloIns* synGlo_ = nullptr;
  bool wasActive_ = false;
};
