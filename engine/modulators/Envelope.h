#pragma once
// Attack / decay / sustain-with-fade / release generator with key and velocity scaling of its
// times and an optional curved mode ("Log Decay") in which every stage follows a curve of up
// to 32 straight segments. Each voice has two: the amplitude envelope and the filter envelope.
//
// Output levels 0..1. Stages last whole control steps: steps = int(seconds * control rate),
// at least 1. Parameters are read from the instrument's set at every stage start, so a change
// takes effect at the next stage. Audio thread, except buildTable.

#include <cstdint>

#include "engine/modulators/CurveSource.h"

class Envelope : public CurveSource {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kAttackTime,      // "A Time", seconds 0.001..10
    kDecayTime,       // "D Time", seconds
    kSustainLevel,    // "S Level", 0..1
    kFadeTime,        // "F Time", -10..10: sustain fades to 0 (< 0) or 1 (> 0)
    kReleaseTime,     // "R Time", seconds
    kPitchScale,      // "Pitch Scal", percent: positive shortens the stages of higher notes
    kVelocityScale,   // "Veloc.Scal", percent
    kVelocityAttack,  // "Velocity Attack": velocity scales the attack only
    kLogDecay,        // "Log Decay": curved stages
    kParamCount
  };
  enum Stage : int32_t { kAttack, kDecay, kSustain, kRelease, kEnded };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // A legato note-on while the envelope is held continues the running stage; any other starts
  // the attack, from 0 or (stolen voice) from the present level.
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;
  // Release from any stage; released during attack or decay, it falls at full-level speed.
  void noteOff(int32_t instrument, const NoteEvent& event) override;
  void nextSegment() override;

  bool releasedEarly() const { return releasedEarly_; }
  // Control steps of a stage for the current note (0 without a parameter set or rate).
  int32_t stageDuration(int32_t stage);
  float stageTarget(int32_t stage) const;

 private:
  static float stageShape(int32_t stage);
  void startStage(int32_t stage);
  bool logDecay() const { return param(kLogDecay).isOn(); }

  bool releasedEarly_ = false;
};
