#pragma once
// The voice's waveshaper between the oscillators and the filter (module 8 of the voice). It reads
// the oscillator bus (`sharedBus(0)`), bends every sample through a static curve whose strength
// is "Intense" (0..1) and adds the result into the distortion bus (`currentBus(0)`), which the
// voice clears before it renders. At "Intense" 0 the signal passes unchanged.
//
// Curves ("Type "), with I = "Intense" and x the input sample:
//   "Hard  "  k = I^0.25;  y = (0.4 k / (|x| + 1.001 - k) + 1 - k) x   saturates towards +-0.4
//   "Soft  "  y = ((1 - |x|) 4 + 1) x I 0.5 + (1 - I) x                 gain 2.5 at I = 1, folds
//   "Modula"  the hard curve with strength and output level from two control streams (one entry
//             per 8 samples); without streams it is the hard curve at "Intense", level 1.
//
// Audio thread: `process`. Parameter setters may run on other threads; the kernels read the
// atomic descriptor values once per call.

#include <cstdint>

#include "engine/filter/AudioProcessor.h"

class Distortion : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOnOff,    // "S0 On/Off", stored only: the distortion always runs
    kIntense,  // "Intense", 0..1 (the host's "Drive")
    kType,     // "Type ", list 0..2
    kParamCount
  };
  enum Type : int32_t { kHard, kSoft, kModula };
  static constexpr int32_t kReportIntensity = 0;

  // The constants of a call's curve at "Intense" i: hard, y = (ceiling / (|x| + knee) + dry) x
  // with k = i^0.25; soft, y = ((1 - |x|) 4 + 1) x wet + dry x.
  struct HardCurve {
    float dry, knee, ceiling;
    static HardCurve at(float intensity);
  };
  struct SoftCurve {
    float wet, dry;
    static SoftCurve at(float intensity) { return {intensity * 0.5f, 1.0f - intensity}; }
  };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // kReportIntensity: "Intense" (0..1); 0 for anything else and before the first note.
  float reportValue(int32_t which) override;
  // Audio thread: from the oscillator bus, shapeAdding into the distortion bus, or
  // shapeReplacing when both buses are one buffer. Nothing without a current row.
  void process(int32_t samples) override;
  // Audio thread, with a current row: shapes n samples (1..512) of `in` and adds them into `out`
  // (a separate buffer, so that several sources could share it), or shapes `buffer` in place.
  void shapeAdding(const float* in, float* out, int32_t samples);
  void shapeReplacing(float* buffer, int32_t samples);
  // The streams of "Modula" (strength 0..1 and output level, one entry per 8 samples, at
  // least ceil(n / 8) entries per call). Nothing in the product wires them; either may be null.
  void setSources(const float* intensity, const float* amplitude);

  float amplitude() const { return amplitude_; }

 private:
  friend class VoiceLanes;  // reads the curve's settings for a chunk in lanes

  template <bool kReplace>
  void processHard(const float* in, float* out, int32_t samples, float intensity);
  template <bool kReplace>
  void processSoft(const float* in, float* out, int32_t samples, float intensity);
  template <bool kReplace>
  void processModula(const float* in, float* out, int32_t samples);
  template <bool kReplace>
  void processType(int32_t type, const float* in, float* out, int32_t samples);

  const float* intensityStream_ = nullptr;
  const float* amplitudeStream_ = nullptr;
  // Output level of "Modula", ramped per sample towards the stream's entry of each step.
  float amplitude_ = 0.0f;
  float amplitudeStep_ = 0.0f;
  float amplitudeTarget_ = 0.0f;
};
