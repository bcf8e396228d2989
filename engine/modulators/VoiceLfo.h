#pragma once
// The LFO of a voice (type 'ML01'; modules 0..2 of every voice, of which the voice advances
// only the first): an Lfo with a delay / attack / decay envelope on its depth and a start
// phase. The published line is the wave value times the depth, over the shorter of the wave's
// and the envelope's remaining spans; the LFO keeps both own states at the end of that span.
//
// Depth 0..1; "Delay", "Attack" and "Decay" in seconds ("Decay" at its maximum, shown "oo",
// means no decay); "Phase" in cycles 0..0.99. "KeyTrack" is stored but has no effect.
//
// Threads as for Lfo: note, segment and speed operations on the audio thread.

#include <cstdint>

#include "engine/modulators/Lfo.h"

class VoiceLfo : public Lfo {
 public:
  enum Param : int32_t {
    kDelay = 6,   // seconds 0..10: the depth moves to 0 first
    kAttack,      // seconds 0..10: then rises to full depth
    kDecay,       // seconds 0..10.001: then falls to 0 (at 10.001 it holds)
    kUndefined,   // never defined, stored as 0
    kPhase = 11,  // start phase of the periodic waveforms
    kKeyTrack,    // percent, stored only
    kParamCount
  };
  enum EnvelopeStage : int32_t { kDelayStage, kAttackStage, kDecayStage, kEnded };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // A fresh note starts the wave at "Phase" and the depth envelope from 0; a stolen note
  // restarts the wave (segment 0 or a new random index) with the envelope from its present
  // level; a legato note leaves the LFO running.
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;
  void nextSegment() override;
  // Jumps to phase p at full depth without envelope (a "mono" LFO following the instrument's
  // shared phase, called after noteOn) and publishes.
  void setPhase(double phase) override;
  // The voice's "LFO 1 Speed" changed in the middle of a span: rewinds both own states to the
  // present and re-times the wave segment for speed s (Lfo::setSpeed).
  void setSpeed(float speed);

  float envelopeLevel() const { return envelopeLevel_; }
  int32_t envelopeStage() const { return envelopeStage_; }
  int32_t envelopeCount() const { return envelopeCount_; }

 private:
  void startEnvelope(int32_t stage);
  void publish();

  float envelopeLevel_ = 0.0f;
  int32_t envelopeStage_ = kDelayStage;
  float envelopeTarget_ = 0.0f;
  float envelopeIncrement_ = 0.0f;
  int32_t envelopeCount_ = 0;
};
