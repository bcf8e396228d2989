#pragma once
// Oscillator pitch (type 'GOD2'), voice modules 6 and 7: the pitch parameters of one oscillator,
// the base phase increment computed at note-on through the tuning, and the sample loop that
// reads the wave source's band table with linear interpolation, applies the phase symmetry and
// follows the voice's amplitude, pitch and symmetry streams. Three unison copies.
//
// Units: phase and increments in table samples (1024 per cycle); pitch offsets in pitch units
// (1.0 = 48 semitones, 1/48 = one semitone); symmetry 1.0 = none. The streams hold one entry per
// control step of 8 samples, starting again at entry 0 with every render call.
//
// Threads: setSources and buildTable on the user-interface thread while the plug-in opens; note
// operations and rendering on the audio thread, where nothing allocates or locks.

#include <cstdint>

#include "engine/RandomSource.h"
#include "engine/oscillators/OscillatorBase.h"
#include "engine/oscillators/WaveSource.h"
#include "modules/ParamTable.h"

class VoiceOscillator : public OscillatorBase {
 public:
  enum Param : int32_t {
    kVersion = ParamTable::kVersionIndex,
    kOnOff = 1,     // "S0 On/Off": stored with the sound, not read
    kCent = 2,      // -100..100 cents
    kOctave = 3,    // -2..7 octaves of the tuning
    kSemitone = 4,  // -11..11
    kTrack = 5,     // off: every key plays note 24
    kFreeRun = 6,   // on: a new note starts each copy at a random phase
    kParamCount = 7,
  };
  static constexpr int32_t kCopyCount = 3;
  static constexpr int32_t kStepSamples = 8;        // samples per stream entry
  static constexpr int32_t kMaxChunkSamples = 512;  // longest render call
  static constexpr float kMinimumSampleRate = 1000.0f;
  static constexpr float kMaxIncrement = 1024.0f;    // table samples per output sample
  static constexpr float kBandOffsetScale = 16.01f;  // pitch units to bands of 3 semitones

  VoiceOscillator();

  void buildTable(ParamTable** tableCell, int32_t instrumentCount) override;
  uint32_t typeTag() const override;
  // Ready only with a wave source, all three streams, a parameter table and a rate above
  // 1000 Hz.
  bool activate() override;
  // Ignored unless ready. Computes the base increment and key note, takes the band table of the
  // key note, restarts the band offsets and, unless `stolen`, the phases (0, or random 0..1023
  // with "FreeRun").
  void startNote(int32_t instrument, const NoteEvent& event, bool stolen) override;
  // Adds copy `copy` (0..2) for `samples` (clamped to 0..512) samples into the current
  // instrument bus 0 (the voice's oscillator bus); nothing without a bus, a source or readiness.
  // The copy added into the instrument's oscillator bus (renderCopyAdding).
  void renderCopy(int32_t samples, int32_t copy) override;
  // Audio thread: n samples (0..512) of the copy added into `out`.
  void renderCopyAdding(float* out, int32_t samples, int32_t copy);

  // Voice init: the wave source and the voice's streams (each at least 64 entries: amplitude
  // factor; pitch offset, clamped to -1..1; symmetry, clamped to 0.01..1.99). Then refresh.
  void setSources(WaveSource* wavetable, const float* amplitude, const float* pitch,
                  const float* symmetry);
  // Random draws for "FreeRun"; without one the oscillator uses its own rand()-like generator.
  void setRandomSource(RandomSource* source);

  // State, for the voice and tests.
  float baseIncrement() const { return baseIncrement_; }  // table samples per output sample
  int32_t keyNote() const { return keyNote_; }
  double phase(int32_t copy) const { return phases_[clampCopy(copy)]; }
  int32_t bandOffset(int32_t copy) const { return bandOffsets_[clampCopy(copy)]; }
  int32_t band(int32_t copy) const { return bands_[clampCopy(copy)]; }  // mixed band 0..24

 private:
  friend class VoiceLanes;  // reads and writes the copies' state around a chunk in lanes

  static int32_t clampCopy(int32_t copy) {
    return copy < 0 ? 0 : copy >= kCopyCount ? kCopyCount - 1 : copy;
  }
  int32_t nextRandom();

  WaveSource* wavetable_ = nullptr;
  const float* amplitudeStream_ = nullptr;
  const float* pitchStream_ = nullptr;
  const float* symmetryStream_ = nullptr;
  float baseIncrement_ = 0.0f;
  int32_t keyNote_ = 60;
  double phases_[kCopyCount] = {};
  int32_t bandOffsets_[kCopyCount] = {};
  int32_t bands_[kCopyCount] = {};
  RandomSource* randomSource_ = nullptr;
  uint32_t ownRandomState_ = 1;
};
