#pragma once
// The voice's resonant multimode filter and its output stage (module 9 of the voice). It reads
// the distortion bus (`sharedBus(0)`), filters it through one state-variable stage (12 dB types)
// or two (24 dB types), applies the amplitude stream and ADDS the result into the instrument's
// filter bus (`currentBus(0)`), where the voices are summed before the chorus. A voice whose
// filter does not run is silent.
//
// Streams, one entry per control step (8 samples), at least ceil(n / 8) entries per call:
//   cutoff     normalized (1.0 = 20 kHz of "Cutoff", one octave = 1/8); clamped to 0..1
//   resonance  0..1 (1.0 = "Resonance" 100); values beyond are clamped
//   amplitude  linear gain; ramped per sample from the previous step's value
// Coefficients are held for the 8 samples of a step (FilterCoefficients.h); the stage state is
// double precision and persists across calls and across stolen notes.
//
// Threads: `setSources` on the user-interface thread, once, before audio runs; `process`,
// `startNote`, `reportValue` on the audio thread. Parameter setters may run on other threads;
// "OffOn" and "Type " are read once per `process` call, the others through `reportValue`.

#include <cstdint>

#include "engine/filter/AudioProcessor.h"

class VoiceFilter : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOffOn,      // "OffOn"; off: the input passes, scaled by the amplitude only
    kType,       // "Type ", 1..8 (Type below)
    kCutoff,     // "Cutoff", Hz 40..20000
    kResonance,  // "Resonance", 0..100
    kRoutBal,    // "RoutBal", stored only
    kCutKeyF,    // "Cut KeyF", key follow 0..1 (1.0: one octave of cutoff per octave of note)
    kParamCount
  };
  // Values of "Type ".
  enum Type : int32_t { kLp12 = 1, kLp24, kHp12, kHp24, kBp12, kBp24, kBr12, kBr24 };
  enum Report : int32_t { kReportCutoff, kReportResonance, kReportUnity };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // 0: normalized cutoff with key follow (1 + log2(Hz / 20000) / 8, not clamped); 1: resonance
  // 0..1; 2: 1.0; 0 for anything else and before the first note.
  float reportValue(int32_t which) override;
  // A free voice's note starts from silence and a cleared state; a stolen voice keeps both, so
  // the new note continues from the sound of the old one.
  void startNote(int32_t instrument, const NoteEvent& event, bool stolen) override;
  // Ignored unless > 0; sets the rate scale 44100 / rate (0.1..1), then re-activates.
  void setSampleRate(float rate) override;
  // Ready only with the three streams and a sample rate above 22000 Hz.
  bool activate() override;
  // Audio thread: filterAdding from the distortion bus into the filter bus. Nothing without a
  // current row, when not ready, or without both buses.
  void process(int32_t samples) override;
  // Audio thread: filters n samples (1..512) of `in` and adds them into `out`.
  void filterAdding(const float* in, float* out, int32_t samples);

  // User-interface thread, once, by the voice: the streams (the spare one is not read).
  void setSources(const float* cutoff, const float* resonance, const float* amplitude,
                  const float* spare);

  // State, for tests: rate scale, the coefficients of the last control step and the amplitude.
  float rateScale() const { return rateScale_; }
  float frequencyFactor() const { return g_; }
  float damping() const { return k_; }
  double integrationFactor() const { return f_; }
  float amplitude() const { return amplitude_; }

 private:
  friend class VoiceLanes;  // reads and writes the state around a chunk in lanes

  struct StageState {
    double low = 0.0;
    double high = 0.0;
    double band = 0.0;
  };

  template <int32_t kKind>
  void processType(const float* in, float* out, int32_t samples);
  void processBypass(const float* in, float* out, int32_t samples);

  const float* cutoffStream_ = nullptr;
  const float* resonanceStream_ = nullptr;
  const float* amplitudeStream_ = nullptr;
  const float* spareStream_ = nullptr;
  float rateScale_ = 1.0f;
  float g_ = 0.0f;
  float k_ = 1.0f;
  double f_ = 0.0;
  float amplitude_ = 0.0f;
  float amplitudeTarget_ = 0.0f;
  float amplitudeStep_ = 0.0f;
  StageState stage1_;
  StageState stage2_;
};
