#pragma once
// Tempo-syncable low-frequency oscillator (type 'ML02'): six waveforms, a symmetry control,
// phase seeking and speed modulation. The chorus holds four; VoiceLfo derives from it.
//
// Like every control source it publishes a value, an increment per control step (8 samples)
// and a step count; the owner integrates the line and calls nextSegment when the count runs
// out. The periodic waveforms are polylines: each period is a list of straight segments with
// fixed durations and end levels, "Symmetry" stretching the two halves of the period. Noise
// and sample and hold step through a table of 256 random values, eight values per period.
//
// Units: values about -1..1; frequencies in Hz; phases in cycles 0..1; speed modulation s
// makes the LFO 4^s times faster (-2..2). Counts stay within 1..kNeverCount.
//
// Threads: buildTable, setRandomSource and phaseIncrement on the user-interface thread; note
// and segment operations on the audio thread (nothing allocates or locks there).

#include <cstdint>

#include "engine/RandomSource.h"
#include "engine/modulators/ControlSource.h"

struct LfoSegment;

class Lfo : public ControlSource {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOnOff,          // "S0 On/Off": stored with the sound, not read
    kWaveform,       // a Waveform
    kFrequency,      // Hz 0.04..32
    kSync,           // switching it off resets the note value to "Off" (and itself back on)
    kNoteValue,      // -13 "Off", else the note value -12..26 whose length sets the frequency
    kSymmetry = 10,  // 0.04..0.96: the share of the period taken by its first half
    kParamCount = 11
  };
  enum Waveform : int32_t { kSine, kTriangle, kSawtooth, kSquare, kNoise, kSampleHold };
  static constexpr int32_t kNoteValueOff = -13;
  static constexpr int32_t kRandomValues = 256;
  static constexpr int32_t kRandomValuesPerPeriod = 8;

  // Draws the random table from the LFO's own rand()-like generator.
  Lfo();

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  using ModuleBase::buildTable;
  uint32_t typeTag() const override;
  // Any thread that sets parameters: after the base notification, a "Sync" found off (index 4
  // or -1) sets the note value to "Off" and "Sync" back on, without further notification.
  void changed(int32_t instrument, int32_t index) override;
  // Starts the waveform at segment 0 (noise and sample and hold at a random index); a stolen
  // LFO starts from the value it had. Legato keeps the running segment.
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;
  // The next segment, starting from the value the owner integrated.
  void nextSegment() override;

  // Frequency of the instrument's set in cycles per control step (x 0.125: cycles per sample),
  // a 32nd of it for noise and sample and hold, whose shared-phase cycle covers the 256 random
  // values. 0 without a sample rate or that set. Uses the note value at any tempo.
  virtual double phaseIncrement(int32_t instrument) const;
  // Jumps to phase p (clamped to 0..1) within the current waveform and publishes.
  virtual void setPhase(double phase);

  // Re-times the running segment for speed modulation s, keeping its end level.
  void setSpeed(float speed);
  // User-interface thread (voice init): draw random numbers from the plug-in's generator;
  // the random table is drawn again from it.
  // Null: the LFO's own sequence.
  void setRandomSource(RandomSource* source);

  // True when the instrument's set follows the tempo (note value not "Off").
  bool isTempoSynced(int32_t instrument) const;
  // Hz of the current set: "Frequency", or the note value's rate at 6 beats per minute and up.
  float frequency() const;
  int32_t waveform() const;
  // Value of random table entry i (0..255): b / 255 x 2 - 1.
  float randomValue(int32_t entry) const;
  int32_t ownCount() const { return ownCount_; }
  float ownValue() const { return ownValue_; }
  float ownIncrement() const { return ownIncrement_; }

 protected:
  // Steps 1 and 2 of the note start, without publishing.
  void startWave(int32_t instrument, const NoteEvent& event, bool stolen, bool legato);
  // The segment after the current one (index + 1), by waveform, into the own state.
  void planNextWave();
  void planPeriodic(int32_t firstSegment);
  void noiseStep();
  void sampleHoldStep();
  // Seeks phase p into the own state (not published).
  void seekPhase(double phase);
  // The output triple becomes the own state.
  void takeOutputs();
  // Re-times the own segment for speed s; false (nothing changed) when s is the current speed.
  bool retime(float speed);
  void publish();
  bool isPeriodic() const { return waveform() < kNoise; }
  int32_t drawRandom();

  int32_t ownCount_ = 0;
  float ownValue_ = 0.0f;
  float ownIncrement_ = 0.0f;

 private:
  // A segment's share of the period, after "Symmetry".
  float segmentFraction(const LfoSegment& segment) const;
  // Control steps of a segment of that share at the current speed; carries what is left over.
  int32_t segmentLength(float fraction);
  // Control steps of one noise value (an eighth of a period) at the current speed.
  int32_t randomStepLength() const;
  void randomStep(bool hold);
  void fillRandomTable();

  float durationCarry_ = 0.0f;  // fractional control steps carried between segments
  uint8_t randomTable_[kRandomValues] = {};
  RandomSource* randomSource_ = nullptr;
  uint32_t ownRandomState_ = 1;
};
