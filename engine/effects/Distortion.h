#pragma once
// The voice's waveshaper between the oscillators and the filter: reads the oscillator bus
// (`sharedBus(0)`) and adds into the distortion bus (`currentBus(0)`).
//
// NOT YET A DISTORTION. Until the shaping curves land, every "Type " passes the signal through
// unchanged, which is what the curves do at "Intense" 0. The parameter table and the reported
// intensity are final; the curves replace `process`.

#include <cstdint>

#include "engine/filter/AudioProcessor.h"

class Distortion : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion,
    kOnOff,    // "S0 On/Off", stored only
    kIntense,  // "Intense", 0..1
    kType,     // "Type ", 0..2: Hard, Soft, Modula
    kParamCount
  };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // 0: "Intense"; 0 for anything else and before the first note.
  float reportValue(int32_t which) override;
  // Adds n samples into the output bus (replaces them when input and output are one buffer).
  void process(int32_t samples) override;
  // The streams of the modulated type (intensity, amplitude); nothing in the product sets them.
  void setSources(const float* intensity, const float* amplitude);

 private:
  const float* intensityStream_ = nullptr;
  const float* amplitudeStream_ = nullptr;
};
