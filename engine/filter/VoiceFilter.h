#pragma once
// The voice's last stage: reads the distortion bus, applies the amplitude stream and adds the
// result into the instrument's filter bus, where the voices are summed before the chorus.
//
// NOT YET A FILTER. Until the filter kernels land, every "Type " runs the bypass path (what
// "OffOn" off does): input times the amplitude stream, interpolated over each control step.
// The parameter table, the stream wiring, the refusal below 22 kHz and the reported cutoff
// and resonance are final; the kernels replace `process`.
//
// Streams: one entry per control step (8 samples). Cutoff in normalized units (1.0 = 20 kHz,
// one octave = 1/8), resonance 0..1, amplitude a linear gain.

#include <cstdint>

#include "engine/filter/AudioProcessor.h"

class VoiceFilter : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion,
    kOffOn,      // "OffOn"
    kType,       // "Type ", 1..8: LP12 LP24 HP12 HP24 BP12 BP24 BR12 BR24
    kCutoff,     // "Cutoff", Hz 40..20000
    kResonance,  // "Resonance", 0..100
    kRoutBal,    // "RoutBal", stored only
    kCutKeyF,    // "Cut KeyF", key follow 0..1
    kParamCount
  };
  enum Report : int32_t { kReportCutoff, kReportResonance, kReportUnity };

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // 0: normalized cutoff with key follow (1 + log2(Hz / 20000) / 8, not clamped); 1: resonance
  // 0..1; 2: 1.0; 0 for anything else and before the first note.
  float reportValue(int32_t which) override;
  // A free voice's note starts from silence; a stolen voice keeps its state and amplitude.
  void startNote(int32_t instrument, const NoteEvent& event, bool stolen) override;
  // Ignored unless > 0; sets the rate scale 44100 / rate (0.1..1) used by the kernels.
  void setSampleRate(float rate) override;
  // Ready only with the three streams and a sample rate above 22000 Hz.
  bool activate() override;
  // Adds n samples into the filter bus (`currentBus(0)`) from the distortion bus
  // (`sharedBus(0)`).
  void process(int32_t samples) override;

  // User-interface thread, once, by the voice: the streams (the spare one is not read).
  void setSources(const float* cutoff, const float* resonance, const float* amplitude,
                  const float* spare);
  float rateScale() const { return rateScale_; }
  float amplitude() const { return amplitude_; }

 private:
  const float* cutoffStream_ = nullptr;
  const float* resonanceStream_ = nullptr;
  const float* amplitudeStream_ = nullptr;
  const float* spareStream_ = nullptr;
  float rateScale_ = 1.0f;
  float amplitude_ = 0.0f;
};
