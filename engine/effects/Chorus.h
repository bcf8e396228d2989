#pragma once
// The instrument's effect (module 0 of the instrument): a modulated-delay stereo image of the
// mono voice sum, mixed with the dry signal. It reads the filter bus (`sharedBus(0)`) and adds
// into the instrument's outputs (`currentBus(0)` left, `currentBus(1)` right), which the
// instrument points at the host's outputs before every chunk.
//
//   "Chorus Mode" 0: two taps swept in opposite directions by the centre LFO.
//   "Chorus Mode" 1: four taps; the slow and fast LFOs (at -/+ "Chorus SpeedSpread" around
//                    "Chorus Speed") sweep two more taps at delays spread around the first two.
//
// Delays are in samples: t0 = "Chorus Time" x rate; a tap's delay is t0 scaled by its LFO
// (centre: (1 +- 0.66666 v) t0). Every 8 samples each tap's read position is aimed at
// "write index - delay" for the next 8 samples, with its speed held to 0.8..1.25 samples per
// sample, so a sweep never bends the pitch by more than -20 %..+25 %; in steady state a tap
// trails the newest sample by its delay + 8. Output = (taps x wet + dry) x gain, the gain
// chosen so that the dry signal passes at unity at "Chorus Wet" 0.
//
// The four LFOs (centre, slow, fast and an unused spare) are modules of their own: the plug-in
// registers them, builds their tables and gives them sample rate and tempo; the chorus only
// sets their rates and waveform and integrates their published segments.
//
// Threads: `process`/`processWithTail` on the audio thread; `parameterChanged` from the
// parameter path (delays and wet are atomics read once per call); `setSampleRate` and `resume`
// on the user-interface thread while audio is blocked (the delay line is sized and cleared
// there, never in `process`).

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/filter/AudioProcessor.h"
#include "engine/modulators/Lfo.h"

class Chorus : public AudioProcessor {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOffOn,        // "OffOn", stored only: the chorus always runs
    kTime,         // "Chorus Time", ms 0.01..5
    kTimeSpread,   // "Chorus TimeSpread", 0..0.9
    kSpeed,        // "Chorus Speed", Hz 0.02..4
    kSpeedSpread,  // "Chorus SpeedSpread", 0..0.9
    kWet,          // "Chorus Wet", 0..1
    kMode,         // "Chorus Mode", 0 two taps, 1 four taps
    kInvert,       // "Invert Signal": the taps are subtracted
    kParamCount
  };
  enum LfoIndex : int32_t { kCentreLfo, kSlowLfo, kFastLfo, kSpareLfo, kLfoCount };
  enum Tap : int32_t { kTap1, kTap2, kTap3, kTap4, kTapCount };
  static constexpr float kTailSeconds = 0.05f;
  static constexpr float kMinimumRate = 22000.0f;  // Hz, accepted
  // Smallest delay line (samples, a power of two); longer at rates whose delays need it.
  static constexpr int32_t kMinimumLineLength = 2048;
  // The write index where the taps start after `resume` (they begin at position 0).
  static constexpr int32_t kStartWriteIndex = 100;

  Chorus();

  // The table; the instance that creates it also takes row 0 as its current row.
  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // User-interface thread, audio blocked: sizes the delay line for the rate, then the base
  // operation (rate, activate, parameterChanged(-1)). Rates <= 0 are ignored.
  void setSampleRate(float rate) override;
  // Not ready below 22000 Hz (22000 itself is accepted) or without a delay line.
  bool activate() override;
  // Restarts the LFOs (triangle, note 60) and empties the delay line; taps back to position 0.
  void resume() override;
  // -1 or a parameter index: LFO rates (-1, speed, spread), delays and wet (always). Only
  // while ready and with a current row. Also on the audio thread, through a tempo change.
  void parameterChanged(int32_t index) override;
  float tailTime() const override { return kTailSeconds; }
  // Audio thread: chorusAdding from the filter bus into the instrument's two outputs.
  void process(int32_t samples) override;
  // Audio thread, ready and with a current row: n samples (1..512) of `in` added into `left`
  // and `right`. When both outputs are one buffer, each side is added at half gain.
  void chorusAdding(const float* in, float* left, float* right, int32_t samples);

  // Index clamped to 0..3.
  Lfo& lfo(int32_t index);

  // Observation (tests, display): delays in samples, wet (negative when inverted), the gain of
  // the next call, tap read positions and the write index on one scale.
  float baseDelay() const { return baseDelay_.load(std::memory_order_relaxed); }
  float slowTapDelay() const { return slowDelay_.load(std::memory_order_relaxed); }
  float fastTapDelay() const { return fastDelay_.load(std::memory_order_relaxed); }
  float wet() const { return wet_.load(std::memory_order_relaxed); }
  float outputGain(bool sharedOutput) const;
  double tapPosition(int32_t tap) const;
  int32_t writeIndex() const { return writeIndex_; }
  int32_t lineLength() const { return static_cast<int32_t>(line_.size()); }
  // The published value of the centre, slow or fast LFO as the chorus has integrated it.
  float lfoValue(int32_t lfo) const;

 private:
  // One published LFO segment, integrated by the chorus at every control point.
  struct LfoOutput {
    float value = 0.0f;
    float increment = 0.0f;
    int32_t count = 0;
  };
  // The per-call view of the delay taps; copied in, run, written back.
  struct TapState {
    double position[kTapCount];
    double rate[kTapCount];
    int32_t writeIndex;
  };

  void setLfoRates();
  void processTwoTaps(const float* in, float* left, float* right, int32_t samples, float wet,
                      float gain, TapState& taps);
  void processFourTaps(const float* in, float* left, float* right, int32_t samples, float wet,
                       float gain, TapState& taps);
  void rebaseWriteIndex();

  Lfo lfos_[kLfoCount];
  LfoOutput centre_;
  LfoOutput slow_;
  LfoOutput fast_;

  std::vector<float> line_;  // circular; positions taken modulo its power-of-two length
  int32_t lineMask_ = 0;
  int32_t writeIndex_ = kStartWriteIndex;
  double position_[kTapCount] = {};
  double rate_[kTapCount] = {};
  // The mode of the last call: taps 3 and 4 restart at tap 1's position when four-tap mode
  // begins, and only then (a refresh from a tempo change must not make them jump).
  int32_t lastMode_ = 0;

  std::atomic<float> baseDelay_{0.0f};  // t0, samples
  std::atomic<float> slowDelay_{0.0f};  // t1 = (1.25 spread + 1) t0
  std::atomic<float> fastDelay_{0.0f};  // t2 = (1 - 1.45 spread) t0
  std::atomic<float> wet_{0.0f};
};
