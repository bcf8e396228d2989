#pragma once
// The band-limited single cycles of every waveform for one sample rate: 25 bands x 30 waveforms
// x 1024 samples. Tables that come out the same are stored once (a band that gains no harmonic
// over the band above it in pitch, the top bands of waveforms that keep the same few harmonics):
// at 44.1 kHz 594 of the 750 are kept, 2.4 MB in place of 3,072,000 bytes.
//
// A set is filled once, by one caller, through beginBuild / addPartial / finishBuild (a sum of
// tapered harmonics, made per table from its spectrum by one inverse FFT of half a cycle:
// SineTransform), and is read-only from then on, so every oscillator at that sample rate may share
// it (WaveformStore). Building allocates and starts threads: never on the audio thread.

#include <cstdint>
#include <memory>
#include <vector>

class ParallelJobs;

class WaveformSet {
 public:
  static constexpr int32_t kTableSize = 1024;  // samples per cycle
  static constexpr int32_t kTableMask = kTableSize - 1;
  static constexpr int32_t kBandCount = 25;
  static constexpr int32_t kWaveformCount = 30;
  static constexpr int32_t kHarmonicCount = 256;  // harmonics 1..255 can be added
  static constexpr int32_t kFirstBandNote = 41;
  static constexpr int32_t kBandNoteStep = 3;           // semitones between two bands
  static constexpr float kBandLimitFraction = 0.475f;   // of the sample rate
  static constexpr float kMinimumBuildRate = 10000.0f;  // Hz; at or below it nothing is built

  // Band layout (independent of the rate). Band b is built for note 41 + 3b and serves the notes
  // from the previous band's note + 1 up to its own; notes up to 41 use band 0, above 113 band 24.
  static int32_t bandNote(int32_t band);
  static double bandFrequency(int32_t band);  // Hz, equal temperament, note 0 = 8.1758 Hz
  static int32_t bandOfNote(int32_t note);    // clamp(ceil((note - 41) / 3), 0, 24)
  // Harmonics k below this count are kept in the band: trunc(0.475 x rate / f(band)).
  static int32_t harmonicLimit(int32_t band, float sampleRate);

  // All tables silent; `sampleRate` in Hz.
  explicit WaveformSet(float sampleRate);
  ~WaveformSet();
  WaveformSet(const WaveformSet&) = delete;
  WaveformSet& operator=(const WaveformSet&) = delete;
  float sampleRate() const { return sampleRate_; }
  // 1024 samples of waveform `wave` (clamped to 0..29) in band `band` (clamped to 0..24). Equal
  // tables may be one and the same memory.
  const float* table(int32_t band, int32_t wave) const;
  // Bytes that the tables take (the distinct ones).
  int64_t storedBytes() const;

  // Building, before the set is shared. beginBuild makes the temporary spectra (60 kB) and
  // starts the threads that will synthesize, up to `threadCount` with the caller's (the result
  // does not depend on their number); addPartial adds `amplitude` (or 1/amplitude when
  // `reciprocal`) times harmonic `harmonic`, a sine tapered by cos^2((harmonic - 1) pi / 512), to
  // the waveform, for every band that keeps that harmonic; finishBuild replaces all 750 tables by
  // their synthesized, peak-normalized cycles, ends the threads and frees the spectra. Without
  // beginBuild, addPartial does nothing. Nothing is added at a rate of 10000 Hz or below, and the
  // tables then stay as they were.
  void beginBuild(int32_t threadCount = defaultBuildThreads());
  void addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal);
  void finishBuild();
  static int32_t defaultBuildThreads();
  bool isBuilding() const { return !spectra_.empty(); }

  // Scales 1024 samples so that the larger of the two peaks becomes exactly +1 or -1; a silent
  // table stays silent.
  static void normalizePeak(float* samples);

 private:
  static constexpr int32_t kSetTableCount = kBandCount * kWaveformCount;

  // Tables are numbered band x 30 + wave.
  bool sameInput(int32_t band, int32_t wave, int32_t otherWave) const;
  std::vector<int32_t> tableSources() const;
  // Synthesizes and normalizes the tables numbered `tables[first..end)` into stored slots
  // first..end; `taper` per harmonic 0..255. Any thread, one per share of slots.
  void synthesizeTables(const int32_t* tables, int32_t first, int32_t end, const double* taper);
  // Of `count` samples (a multiple of 8): the largest magnitude, and the scaling by it.
  static float largestMagnitude(const float* samples, int32_t count);
  static void scaleToPeak(float* samples, int32_t count, float peak);

  float sampleRate_;
  std::unique_ptr<float[]> storage_;    // the distinct tables, 1024 samples each
  int32_t storedCount_ = 1;             // tables in storage_
  int16_t slots_[kSetTableCount] = {};  // storage slot of each table
  std::vector<double> spectra_;  // amplitude of harmonic k of wave w at w x 256 + k, untapered,
                                 // only while building
  std::unique_ptr<ParallelJobs> synthesizers_;  // only while building
  int32_t limits_[kBandCount] = {};             // harmonicLimit of each band at this rate
};
