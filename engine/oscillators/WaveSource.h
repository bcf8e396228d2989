#pragma once
// Wave source of an oscillator: the shared waveform set of its sample rate, its own mixed band
// tables and the lookup of the band that fits a note. WavetableOscillator adds the parameters,
// the waveform recipes and the choice of what to mix.
//
// Threads: attach and setSampleRate on the user-interface thread (open, rate change; they
// build tables). mixTables / changed on whichever thread changes a parameter, the audio thread
// included: mixing neither allocates nor locks, and the mixed tables are published whole
// (MixedTables). bandFor, noteBand and the lease on mixedTables() are for the audio thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/oscillators/MixedTables.h"
#include "engine/oscillators/WaveformSet.h"
#include "modules/ModuleBase.h"

class WaveSource : public ModuleBase {
 public:
  static constexpr int32_t kTableSize = WaveformSet::kTableSize;
  static constexpr int32_t kBandCount = WaveformSet::kBandCount;
  static constexpr int32_t kWaveformCount = WaveformSet::kWaveformCount;
  static constexpr int32_t kNoteCount = 128;
  static constexpr float kDefaultSampleRate = 44100.0f;  // Hz, used when none is known at attach
  static constexpr int32_t kLowestRange = -2;            // octaves (32 feet)
  static constexpr int32_t kHighestRange = 2;            // octaves (2 feet)

  WaveSource();
  ~WaveSource() override;

  // Base behaviour; then, once attached and when the rate (Hz) differs from the tables' rate,
  // takes the waveform set of the new rate and re-mixes. User-interface thread.
  void setSampleRate(float rate) override;

  // Opens the source (the plug-in's open): replaces an unset or too low rate (at or below
  // 10000 Hz) by 44100 Hz, takes the waveform set of the rate, fills the note map, marks the
  // source attached and mixes from the current parameters. `build` names the instance that the
  // plug-in expects to build the tables; sets are cached per rate, so an instance that finds a
  // set at its rate uses it and one that finds none builds it, whatever the flag.
  // User-interface thread.
  virtual void attach(bool build);
  // The published mixed table for `note` of `instrument` and the octave factor 2^(lower range)
  // by which the caller multiplies its frequency. False (outputs untouched) before attach. The
  // table may be replaced by the next re-mix; voices use bandFor with a MixedTables::Lease.
  virtual bool tableFor(int32_t instrument, int32_t note, const float** table,
                        float* octaveFactor) const;
  // Adds the harmonics of every waveform through addPartial; called only while a set is built.
  // The base adds none (silent waveforms).
  virtual void buildWaveforms() {}
  // Band index (0..24) of the mixed tables for `note` of `instrument` (note + 12 x lower range,
  // clamped to 12..115, through the note map), and the octave factor. False (outputs untouched)
  // before attach or without a parameter table. Audio thread safe.
  virtual bool bandFor(int32_t instrument, int32_t note, int32_t* band, float* octaveFactor) const;

  // Adds harmonic `harmonic` (1..255) of `wave` (clamped to 0..29) with `amplitude` (its
  // reciprocal when `reciprocal`) to the set being built; nothing outside buildWaveforms.
  void addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal);
  // Mixes wave A (weight `weightA`, 0..1) at `rangeA` octaves with wave B (weight 1 - weightA) at
  // `rangeB` octaves into the mixed tables and publishes them; nothing before attach. Waves are
  // clamped to 0..29, ranges to -2..2. When another thread is mixing this source at that moment,
  // that thread performs this mix after its own and the call returns at once.
  void mixTables(int32_t instrument, int32_t waveA, int32_t rangeA, float weightA, int32_t waveB,
                 int32_t rangeB);

  // The note map: mixed band of note 0..127 (clamped).
  static int32_t noteBand(int32_t note);
  const MixedTables& mixedTables() const { return mixed_; }
  bool isAttached() const { return attached_.load(); }
  bool buildsWaveforms() const { return buildFlag_; }
  // Rate (Hz) of the waveform set in use; -1 before attach.
  float tableSampleRate() const { return tableSampleRate_.load(); }
  // The waveform set in use (null before attach); user-interface thread.
  const WaveformSet* waveforms() const { return waveforms_.get(); }

 protected:
  // Lower of the two octave ranges of `instrument` (-2..2); the base has none (0).
  virtual int32_t lowerRange(int32_t /*instrument*/) const { return 0; }
  // The set that buildWaveforms fills; null outside a build.
  WaveformSet* buildingSet() const { return building_; }

 private:
  struct MixRequest {
    int32_t waveA, rangeA, waveB, rangeB;
    float weightA;
  };
  static uint64_t pack(const MixRequest& request);
  static MixRequest unpack(uint64_t word);
  void useWaveformsFor(float rate);
  void drainMixes();
  void mixNow(const MixRequest& request);

  MixedTables mixed_;
  std::shared_ptr<const WaveformSet> waveforms_;  // replaced only while mixing_ is held
  WaveformSet* building_ = nullptr;               // the set buildWaveforms fills
  std::atomic<bool> attached_{false};
  std::atomic<float> tableSampleRate_{-1.0f};
  bool buildFlag_ = false;
  std::atomic<bool> mixing_{false};
  std::atomic<uint64_t> pendingMix_{0};
};
