#pragma once
// The product voice: ten modules, their wiring, the per-note random variations and the two
// passes in which the voice renders a chunk.
//
// The control pass runs once per control step (8 samples): it advances the envelopes, glide
// and LFO 1, applies the modulation routes and writes one entry per step into the parameter
// streams. The audio pass then runs the oscillators into the oscillator bus, the distortion
// into the distortion bus and the filter, with the amplitude stream, into the instrument's
// filter bus. All voices share the plug-in's streams and buses: the instrument renders them
// one after another.
//
// Stream values per control step: amplitudes linear; pitches in pitch units (1.0 = 48
// semitones); symmetry 1.0 = none; cutoff normalized (1.0 = 20 kHz, 1/8 per octave);
// resonance 0..1; amplitude = amplitude envelope x main amplitude.
//
// Threads: construction and init on the user-interface thread; note-on and render on the
// audio thread.

#include <cstdint>

#include "engine/effects/Distortion.h"
#include "engine/filter/VoiceFilter.h"
#include "engine/modulators/Envelope.h"
#include "engine/modulators/Glide.h"
#include "engine/modulators/VoiceLfo.h"
#include "engine/oscillators/VoiceOscillator.h"
#include "engine/voice/SynGloIns.h"
#include "engine/voice/VoiceBase.h"

class WaveSource;

class OrbexVoice : public VoiceBase {
 public:
  // Module indices: note-on, note-off and sample rate reach the modules in this order.
  enum ModuleIndex : int32_t {
    kLfo1,
    kLfo2,
    kLfo3,
    kAmpEnvelope,
    kFilterEnvelope,
    kGlide,
    kOscillator1,
    kOscillator2,
    kDistortion,
    kFilter,
    kModuleCount
  };
  // The eleven parameter streams the plug-in hands over (kStreamEntries floats each).
  enum Stream : int32_t {
    kAmplitude1Stream,
    kPitch1Stream,
    kSymmetry1Stream,
    kAmplitude2Stream,
    kPitch2Stream,
    kSymmetry2Stream,
    kCutoffStream,
    kResonanceStream,
    kAmplitudeStream,
    kFilterSpareStream,  // handed to the filter, not read
    kUnusedStream,
    kStreamCount
  };
  // Control-rate generators whose value, increment and count the voice owns.
  enum Generator : int32_t {
    kAmpGenerator,
    kFilterGenerator,
    kGlideGenerator,
    kLfo1Generator,
    kLfo2Generator,
    kLfo3Generator,
    kGeneratorCount
  };
  // Per-note random offsets: pitch spread, symmetry, level factor, cutoff, resonance.
  enum RandomOffset : int32_t {
    kPitchSpread,
    kSymmetryOffset,
    kLevelFactor,
    kCutoffOffset,
    kResonanceOffset,
    kRandomOffsetCount
  };

  // "Spread" (cents) above this renders both oscillators in unison; oscillator 1 takes this
  // share of the spread.
  static constexpr float kSpreadThreshold = 0.001f;
  static constexpr float kOscillator1Spread = 0.8625f;

  OrbexVoice();

  // User-interface thread, once after construction: the plug-in, the synth-global module, the
  // two wave sources (oscillator 1 and 2) and the eleven streams.
  void init(EngineHost* plugin, SynGloIns* synGlo, WaveSource* wave1, WaveSource* wave2,
            float* const* streams);

  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override;
  // Control pass, then audio pass; true when the amplitude envelope has ended (or the voice
  // has no note it can play).
  bool render(float* outL, float* outR, int32_t samples) override;
  // Amounts of routes 1..4 (i = 0..3); the first two are also destinations 10 and 11.
  float* routeAmount(int32_t route) override;

  Envelope& ampEnvelope() { return ampEnvelope_; }
  Envelope& filterEnvelope() { return filterEnvelope_; }
  VoiceOscillator& oscillator(int32_t which) { return which == 0 ? oscillator1_ : oscillator2_; }
  Distortion& distortion() { return distortion_; }
  VoiceFilter& filter() { return filter_; }
  // LFO 1..3 (which = 0..2, clamped) and the glide.
  VoiceLfo& lfo(int32_t which) { return lfos_[which <= 0 ? 0 : which >= 2 ? 2 : which]; }
  Glide& glide() { return glide_; }

  // State, for the plug-in and tests.
  float destination(int32_t index) const;
  float randomOffset(int32_t which) const;
  float generatorValue(int32_t generator) const;
  int32_t generatorCount(int32_t generator) const;
  float smoothedCutoff() const { return smoothedCutoff_; }
  int32_t subStepRemainder() const { return subStepRemainder_; }

 private:
  struct GeneratorOutput {
    float value = 0.0f;
    float increment = 0.0f;
    int32_t count = kNeverCount;
  };

  friend class VoiceLanes;  // runs the control pass into a lane and the audio pass in lanes

  // Entry i of stream s goes to streams[s][i * stride]: the shared streams (stride 1) or a
  // lane's column of the lanes' streams.
  void controlPass(int32_t samples, float* const* streams, int32_t stride);
  void baseValues();
  void stretchGenerators();
  // The destinations a control step reads, after that step's routes.
  struct StepDestinations {
    float amplitude1, pitch1, symmetry1, amplitude2, pitch2, symmetry2;
    float cutoff, resonance, mainAmplitude, mainPitch;
  };
  void runControlSteps(int32_t steps, int32_t& streamIndex, float reportedCutoff,
                       float pitchBendOffset, float* const* streams, int32_t stride);
  template <bool kRouted>
  void writeControlSteps(int32_t steps, int32_t& streamIndex, float reportedCutoff,
                         float pitchBendOffset, float* const* streams, int32_t stride);
  StepDestinations stepDestinations() const;
  void advanceGenerators(int32_t steps);
  void audioPass(int32_t samples);

  Envelope ampEnvelope_;
  Envelope filterEnvelope_;
  VoiceOscillator oscillator1_;
  VoiceOscillator oscillator2_;
  Distortion distortion_;
  VoiceFilter filter_;
  // LFO 2 and 3 take notes and parameters, but the voice never advances or reads them.
  VoiceLfo lfos_[3];
  Glide glide_;

  GeneratorOutput generators_[kGeneratorCount];
  float* streams_[kStreamCount] = {};

  float destinations_[SynGloIns::kDestinationCount] = {};
  float snapshot_[SynGloIns::kDestinationCount] = {};
  float laterRouteAmounts_[2] = {};  // routes 3 and 4
  float randomOffsets_[kRandomOffsetCount] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  float constantSource_ = 1.0f;
  float smoothedCutoff_ = 0.0f;
  float envelopeSign_ = 1.0f;   // 1, or 0 with "Fil Inv": where the filter envelope pulls
  float envelopeDepth_ = 1.0f;  // "EnvDepth0"
};
