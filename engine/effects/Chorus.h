#pragma once
// The instrument's effect: turns the filter bus (`sharedBus(0)`, the sum of the voices) into
// the stereo result added into the instrument's outputs (`currentBus(0)` left, `currentBus(1)`
// right; the instrument points them at the host's outputs before every chunk).
//
// NOT YET A CHORUS. Until the delay taps and their LFOs land, the chorus passes the dry signal
// at unity gain into both outputs, which is what it does at "Chorus Wet" 0 (half into each when
// both outputs are one buffer). The parameter table, the refusal below 22 kHz and the 0.05 s
// tail are final; the chorus work replaces `process`, `resume` and `parameterChanged`.

#include <cstdint>

#include "engine/filter/AudioProcessor.h"

class Chorus : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion,
    kOffOn,        // "OffOn", stored only: the chorus always runs
    kTime,         // "Chorus Time", ms 0.01..5
    kTimeSpread,   // "Chorus TimeSpread", 0..0.9
    kSpeed,        // "Chorus Speed", Hz 0.02..4
    kSpeedSpread,  // "Chorus SpeedSpread", 0..0.9
    kWet,          // "Chorus Wet", 0..1
    kMode,         // "Chorus Mode", 0 two taps, 1 four taps
    kInvert,       // "Invert Signal"
    kParamCount
  };
  static constexpr float kTailSeconds = 0.05f;

  // The table above; the instance that creates it also takes row 0 as its current row.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // Not ready below 22000 Hz (22000 itself is accepted).
  bool activate() override;
  float tailTime() const override { return kTailSeconds; }
  // Adds n samples into both outputs.
  void process(int32_t samples) override;
};
