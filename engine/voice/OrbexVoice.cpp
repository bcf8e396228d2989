/*
 * Renders a note chunk by chunk: a control pass fills the parameter streams, then an audio pass
 * lets the oscillators, distortion and filter work from them. The envelopes, glide and LFOs are
 * given addresses in generators_; the voice itself adds the increments and counts down, and asks a
 * module for its next segment when the count runs out. noteOn settles what stays fixed for the
 * note, such as random offsets and routes, while the destinations are rebuilt from the parameters
 * for each chunk. init has to come before noteOn, which returns at once without a host.
 */
#include "engine/voice/OrbexVoice.h"

#include <algorithm>
#include <cmath>

#include "engine/voice/EngineHost.h"
#include "engine/voice/InstrumentEngine.h"
#include "engine/voice/ModulationMatrix.h"

namespace {

constexpr float kOscillatorLevel = 0.35f;
constexpr float kUnisonLevel = 0.4f;              // both oscillators while "Spread" is on
constexpr float kDetunePerCent = 0.00083333335f;  // 1/1200: cents to pitch units
// Share of the remaining gap the cutoff closes per control step; after 500 steps (4000 samples)
// about 63% of a jump has been made.
constexpr float kCutoffSmoothing = 0.002f;
constexpr float kInverseRandomMax = 1.0f / 32767.0f;

// Sources 0..13 and 17 cannot change within a chunk; 14..16 (envelopes, LFO 1) can.
constexpr bool isStaticSource(int32_t source) {
  return ModulationMatrix::isStaticSource(source);
}

constexpr bool isAdditiveDestination(int32_t destination) {
  return ModulationMatrix::isAdditiveDestination(destination);
}

}  // namespace

OrbexVoice::OrbexVoice() {
  setModule(kLfo1, &lfos_[0]);
  setModule(kLfo2, &lfos_[1]);
  setModule(kLfo3, &lfos_[2]);
  setModule(kAmpEnvelope, &ampEnvelope_);
  setModule(kFilterEnvelope, &filterEnvelope_);
  setModule(kGlide, &glide_);
  setModule(kOscillator1, &oscillator1_);
  setModule(kOscillator2, &oscillator2_);
  setModule(kDistortion, &distortion_);
  setModule(kFilter, &filter_);

  // The table holds addresses of the voice's own members, so a source entry stays valid as long as
  // the voice does and its value can change without registering it again.
  const struct {
    int32_t source;
    const float* value;
  } ownSources[] = {
      {SynGloIns::kNoteLog, &noteLog_},
      {SynGloIns::kNoteLinear, &noteLinear_},
      {SynGloIns::kVelocity, &velocity_},
      {SynGloIns::kPolyAftertouch, &polyAftertouch_},
      {SynGloIns::kAmpEnvelopeSource, &generators_[kAmpGenerator].value},
      {SynGloIns::kFilterEnvelopeSource, &generators_[kFilterGenerator].value},
      {SynGloIns::kLfo1Source, &generators_[kLfo1Generator].value},
      {SynGloIns::kConstantSource, &constantSource_},
  };
  for (const auto& own : ownSources) setSource(own.source, own.value, isStaticSource(own.source));
  for (int32_t d = 0; d < SynGloIns::kDestinationCount; ++d)
    setDestination(d, &destinations_[d], isAdditiveDestination(d));

  ampEnvelope_.setOutputs(&generators_[kAmpGenerator].value, &generators_[kAmpGenerator].increment,
                          &generators_[kAmpGenerator].count);
  filterEnvelope_.setOutputs(&generators_[kFilterGenerator].value,
                             &generators_[kFilterGenerator].increment,
                             &generators_[kFilterGenerator].count);
  glide_.setOutputs(&generators_[kGlideGenerator].value, &generators_[kGlideGenerator].increment,
                    &generators_[kGlideGenerator].count);
  // Relies on the three LFO entries of Generator being consecutive: k = 2 lands on kLfo3Generator.
  for (int32_t k = 0; k < 3; ++k) {
    GeneratorOutput& out = generators_[kLfo1Generator + k];
    lfos_[k].setOutputs(&out.value, &out.increment, &out.count);
  }
}

void OrbexVoice::init(EngineHost* plugin, SynGloIns* synGlo, WaveSource* wave1, WaveSource* wave2,
                      float* const* streams) {
  // A missing stream ends init before setContext, so the voice is not given its host here. Streams
  // before the gap are already stored: a null at s = 3 leaves entries 0 to 2 set.
  if (!streams) return;
  for (int32_t s = 0; s < kStreamCount; ++s) {
    if (!streams[s]) return;
    streams_[s] = streams[s];
  }
  // The size is in bytes. snapshot_ is declared with the same number of floats as destinations_,
  // so one size fits both; keep the two declarations equal.
  setContext(plugin, synGlo, snapshot_, destinations_, static_cast<int32_t>(sizeof destinations_));
  for (VoiceLfo& lfo : lfos_) lfo.setRandomSource(plugin);
  oscillator1_.setRandomSource(plugin);
  oscillator2_.setRandomSource(plugin);
  oscillator1_.setSources(wave1, streams_[kAmplitude1Stream], streams_[kPitch1Stream],
                          streams_[kSymmetry1Stream]);
  oscillator2_.setSources(wave2, streams_[kAmplitude2Stream], streams_[kPitch2Stream],
                          streams_[kSymmetry2Stream]);
  filter_.setSources(streams_[kCutoffStream], streams_[kResonanceStream],
                     streams_[kAmplitudeStream], streams_[kFilterSpareStream]);
}

// Routes 0 and 1 keep their amounts among the destinations, so other routes can modulate them;
// route 3 gives laterRouteAmounts_[1]. Outside 0..3 the result is null, and baseValues
// dereferences it unchecked, so kEvaluatedRoutes must not exceed 4.
float* OrbexVoice::routeAmount(int32_t route) {
  switch (route) {
    case 0:
      return &destinations_[SynGloIns::kModulationDepth1];
    case 1:
      return &destinations_[SynGloIns::kModulationDepth2];
    case 2:
    case 3:
      return &laterRouteAmounts_[route - 2];
    default:
      return nullptr;
  }
}

// These four readers clamp their index instead of failing: -1 reads the first entry, and an index
// past the end reads the last.
float OrbexVoice::destination(int32_t index) const {
  return destinations_[std::clamp(index, 0, SynGloIns::kDestinationCount - 1)];
}

float OrbexVoice::randomOffset(int32_t which) const {
  return randomOffsets_[std::clamp(which, 0, kRandomOffsetCount - 1)];
}

float OrbexVoice::generatorValue(int32_t generator) const {
  return generators_[std::clamp(generator, 0, kGeneratorCount - 1)].value;
}

int32_t OrbexVoice::generatorCount(int32_t generator) const {
  return generators_[std::clamp(generator, 0, kGeneratorCount - 1)].count;
}

void OrbexVoice::noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) {
  if (!plugin_ || !synGlo_) return;
  InstrumentEngine* engine = instrumentFor(instrument);
  if (!engine) return;
  // A last note of -1 means there is nothing to glide from. This and the controller sources are
  // set before VoiceBase::noteOn, which passes the note on to the modules, so the glide already
  // knows its starting note by then.
  if (engine->lastNote() != -1)
    glide_.setPreviousNote(instrument, engine->lastNote(), !engine->voiceCounters().onlyHeldNote);
  for (int32_t k = 0; k < InstrumentEngine::kControllerCount; ++k)
    setSource(SynGloIns::kMonoAftertouch + k, engine->controllerSource(k),
              isStaticSource(SynGloIns::kMonoAftertouch + k));

  VoiceBase::noteOn(instrument, event, stolen, legato);
  const ParamDesc* p = routeParams_;
  if (!p) return;
  // With the wheel switched off, a depth of zero makes the pitch bend offset in controlPass zero
  // for the whole note.
  if (!p[SynGloIns::kDmWheel].isOn()) pitchBendDepth_ = 0.0f;
  // A "mono" LFO follows the instrument's shared phase instead of its own start.
  for (int32_t k = 0; k < 3; ++k)
    if (p[SynGloIns::kLfo1Mono + k].isOn()) lfos_[k].setPhase(engine->sharedLfoPhase(k));
  buildRoutes(SynGloIns::kModSource, SynGloIns::kModDestination, SynGloIns::kModulationDepth1,
              SynGloIns::kEvaluatedRoutes, 2);

  // An exactness of 1 makes every draw zero, leaving the offsets at 0 and the level factor at 1.
  // At 0.9 a draw lies within 0..0.1, so the pitch spread stays within 0.002 and the level factor
  // within 0.75..1. The five draws are taken whatever the exactness, and the oscillators and LFOs
  // use the same random source, so reordering them changes which values each one gets.
  const float variation = 1.0f - p[SynGloIns::kExactness].realValue();
  auto draw = [this, variation] {
    return static_cast<float>(plugin_->random15()) * kInverseRandomMax * variation;
  };
  randomOffsets_[kPitchSpread] = draw() * 0.02f;
  randomOffsets_[kSymmetryOffset] = draw();
  randomOffsets_[kLevelFactor] = 1.0f - draw() * 2.5f;
  randomOffsets_[kCutoffOffset] = draw() * 0.6f;
  randomOffsets_[kResonanceOffset] = draw();

  // Smoothing starts at the current setting; otherwise a reused voice would sweep in from the
  // cutoff its previous note ended on.
  smoothedCutoff_ = filter_.reportValue(VoiceFilter::kReportCutoff);
  // Sign and depth are read only here, so a change to these parameters is heard from the next note
  // on.
  envelopeSign_ = p[SynGloIns::kFilterInvert].isOn() ? 0.0f : 1.0f;
  envelopeDepth_ = p[SynGloIns::kEnvDepth].realValue();
}

bool OrbexVoice::render(float*, float*, int32_t samples) {
  // A voice without its instrument or parameters cannot sound: it is finished.
  if (!instrument_ || !routeParams_) return true;
  // An empty chunk advances nothing but still reports whether the envelope has ended.
  if (samples <= 0) return ampEnvelope_.isIdle();
  samples = std::min(samples, kMaxChunkSamples);
  // The control pass goes first because the oscillators and the filter read the streams it fills.
  // The envelope is asked afterwards, so a note that ends within this chunk is reported at once.
  controlPass(samples, streams_, 1);
  audioPass(samples);
  return ampEnvelope_.isIdle();
}

// Every destination starts again from the parameters at each chunk; the routes act on these.
void OrbexVoice::baseValues() {
  const ParamDesc* p = routeParams_;
  float* d = destinations_;
  for (int32_t route = 0; route < SynGloIns::kEvaluatedRoutes; ++route)
    *routeAmount(route) = p[SynGloIns::kModAmount + route].realValue();

  // Balance 0 is oscillator 1 alone, 1 is oscillator 2 alone. With balance 0.25 and a level factor
  // of 1 the amplitudes are 0.2625 and 0.0875, or 0.105 and 0.035 with the spread on.
  const float balance = p[SynGloIns::kOscBalance].realValue();
  float level = randomOffsets_[kLevelFactor] * kOscillatorLevel;
  if (p[SynGloIns::kSpread].realValue() > kSpreadThreshold) level *= kUnisonLevel;
  d[SynGloIns::kAmplitudeOsc1] = (1.0f - balance) * level;
  d[SynGloIns::kAmplitudeOsc2] = balance * level;

  // Detune and random spread move the oscillators apart by equal amounts: a detune of 12 with an
  // offset of 0.002 gives +0.012 and -0.012.
  const float detune = p[SynGloIns::kDetune].realValue() * kDetunePerCent;
  d[SynGloIns::kPitchOsc1] = detune + randomOffsets_[kPitchSpread];
  d[SynGloIns::kPitchOsc2] = -randomOffsets_[kPitchSpread] - detune;
  d[SynGloIns::kSymmetryOsc1] = 1.0f - randomOffsets_[kSymmetryOffset];
  d[SynGloIns::kSymmetryOsc2] = 1.0f - randomOffsets_[kSymmetryOffset];
  // Only the offset goes in here, since the smoothed setting is added at each control step; the
  // resonance below carries its setting itself, unsmoothed.
  d[SynGloIns::kCutoffFilter] = randomOffsets_[kCutoffOffset];
  d[SynGloIns::kResonanceFilter] =
      filter_.reportValue(VoiceFilter::kReportResonance) + randomOffsets_[kResonanceOffset];

  float main = p[SynGloIns::kMainVolume].decibelGain() * (1.0f + instrument_->volumeOffset());
  if (p[SynGloIns::kDmVelocity].isOn()) main *= 1.0f + velocity_;
  d[SynGloIns::kMainAmplitude] = main;
  d[SynGloIns::kMainPitch] = plugin_->globalPitchOffset();
  d[SynGloIns::kLfo1Speed] = 0.0f;
}

// A chunk whose length is not a multiple of 8 computes its last step in full. The samples
// computed ahead add up; once they exceed a step, every generator's current segment is
// stretched by one step so the generators stay in time with the audio.
void OrbexVoice::stretchGenerators() {
  for (int32_t g : {kAmpGenerator, kGlideGenerator, kFilterGenerator, kLfo1Generator}) {
    GeneratorOutput& out = generators_[g];
    // Generators without a boundary have nothing to stretch, and a count below 1 has no segment
    // left to spread.
    if (out.count >= kNeverCount || out.count < 1) continue;
    // Increment times count stays the same, so the segment still ends on its target: 0.1 over 4
    // steps becomes 0.08 over 5, 0.4 in both cases.
    out.increment =
        out.increment * static_cast<float>(out.count) / static_cast<float>(out.count + 1);
    ++out.count;
  }
}

void OrbexVoice::controlPass(int32_t samples, float* const* streams, int32_t stride) {
  // The order matters: baseValues overwrites the destinations, so running it second would wipe out
  // what the static routes added.
  baseValues();
  applyStaticRoutes();

  const int32_t steps = controlStepsOf(samples);
  // Chunks of 20 samples take 3 steps, 4 samples too many each. The remainder goes 4, 8, 12; only
  // the third exceeds 8, so that chunk stretches the generators and leaves 4.
  subStepRemainder_ += steps * kControlStepSamples - samples;
  if (subStepRemainder_ > kControlStepSamples) {
    stretchGenerators();
    subStepRemainder_ -= kControlStepSamples;
  }
  const float pitchBendOffset =
      pitchBendDepth_ * instrument_->controllerValue(InstrumentEngine::kPitchWheel);
  // The cutoff setting changes only with its parameters; read once per chunk.
  const float reportedCutoff = filter_.reportValue(VoiceFilter::kReportCutoff);

  // Steps run in batches up to the next generator boundary, so between boundaries a step is a
  // few additions and the streams' writes.
  int32_t streamIndex = 0;
  for (int32_t remaining = steps; remaining > 0;) {
    // With 8 steps to go, an amplitude count of 3 and the others at 10, the first batch is 3
    // steps; the envelope then starts its next segment and 5 steps remain.
    int32_t batch = remaining;
    for (int32_t g : {kAmpGenerator, kGlideGenerator, kFilterGenerator, kLfo1Generator})
      batch = std::min(batch, generators_[g].count);
    batch = std::max(batch, 1);  // a generator that failed to move on cannot stall the pass
    runControlSteps(batch, streamIndex, reportedCutoff, pitchBendOffset, streams, stride);
    remaining -= batch;
    advanceGenerators(batch);
  }
}

void OrbexVoice::runControlSteps(int32_t steps, int32_t& streamIndex, float reportedCutoff,
                                 float pitchBendOffset, float* const* streams, int32_t stride) {
  countControlSteps(steps);
  // Choosing once per batch keeps the route test out of the step loop.
  if (hasDynamicRoutes())
    writeControlSteps<true>(steps, streamIndex, reportedCutoff, pitchBendOffset, streams, stride);
  else
    writeControlSteps<false>(steps, streamIndex, reportedCutoff, pitchBendOffset, streams, stride);
}

OrbexVoice::StepDestinations OrbexVoice::stepDestinations() const {
  const float* d = destinations_;
  // The values are matched to the fields of StepDestinations by position, and all are floats, so a
  // swapped pair would compile without a warning.
  return {d[SynGloIns::kAmplitudeOsc1], d[SynGloIns::kPitchOsc1],
          d[SynGloIns::kSymmetryOsc1],  d[SynGloIns::kAmplitudeOsc2],
          d[SynGloIns::kPitchOsc2],     d[SynGloIns::kSymmetryOsc2],
          d[SynGloIns::kCutoffFilter],  d[SynGloIns::kResonanceFilter],
          d[SynGloIns::kMainAmplitude], d[SynGloIns::kMainPitch]};
}

// The generators and destinations are held in locals: the streams are floats that might alias
// the voice's own, so writing them would otherwise send every value back through memory.
// Without dynamic routes the destinations stay as the chunk set them.
template <bool kRouted>
void OrbexVoice::writeControlSteps(int32_t steps, int32_t& streamIndex, float reportedCutoff,
                                   float pitchBendOffset, float* const* streams, int32_t stride) {
  GeneratorOutput& ampOut = generators_[kAmpGenerator];
  GeneratorOutput& filterOut = generators_[kFilterGenerator];
  GeneratorOutput& glideOut = generators_[kGlideGenerator];
  GeneratorOutput& lfoOut = generators_[kLfo1Generator];
  float amp = ampOut.value, filterEnvelope = filterOut.value;
  float glide = glideOut.value, lfo = lfoOut.value;
  const float ampIncrement = ampOut.increment, filterIncrement = filterOut.increment;
  const float glideIncrement = glideOut.increment, lfoIncrement = lfoOut.increment;
  StepDestinations d = stepDestinations();
  const float envelopeSign = envelopeSign_, envelopeDepth = envelopeDepth_;
  float smoothedCutoff = smoothedCutoff_;
  float* const amplitude1 = streams[kAmplitude1Stream];
  float* const pitch1 = streams[kPitch1Stream];
  float* const symmetry1 = streams[kSymmetry1Stream];
  float* const amplitude2 = streams[kAmplitude2Stream];
  float* const pitch2 = streams[kPitch2Stream];
  float* const symmetry2 = streams[kSymmetry2Stream];
  float* const cutoffs = streams[kCutoffStream];
  float* const resonances = streams[kResonanceStream];
  float* const amplitudes = streams[kAmplitudeStream];
  // streamIndex counts steps, not floats: with a stride of 4, step 3 is written at index 12 and
  // the next at 16.
  for (int32_t step = 0, at = streamIndex * stride; step < steps; ++step, at += stride) {
    // Increments are added before writing, so a segment reaches its end on its last step: from 0
    // by 0.25 over 4 steps, the entries are 0.25, 0.5, 0.75 and 1.
    amp += ampIncrement;
    glide += glideIncrement;
    filterEnvelope += filterIncrement;
    lfo += lfoIncrement;
    if constexpr (kRouted) {
      ampOut.value = amp;  // the routes read the generators
      glideOut.value = glide;
      filterOut.value = filterEnvelope;
      lfoOut.value = lfo;
      stepRoutes();
      d = stepDestinations();
    }

    // From 0.2 towards a setting of 0.7, one step gives 0.0014 + 0.1996 = 0.201.
    smoothedCutoff = kCutoffSmoothing * reportedCutoff + (1.0f - kCutoffSmoothing) * smoothedCutoff;
    const float cutoff = d.cutoff + smoothedCutoff;
    // The envelope moves the cutoff towards the sign by the depth's share of the distance. With
    // cutoff 0.4, depth 0.5 and a full envelope, sign 1 gives 0.7 and sign 0 gives 0.2; at
    // envelope 0 the cutoff stays at 0.4.
    const float scaledDepth = (envelopeSign - cutoff) * envelopeDepth;
    const float pitch = glide + d.mainPitch + pitchBendOffset;

    amplitude1[at] = d.amplitude1;
    pitch1[at] = pitch + d.pitch1;
    symmetry1[at] = d.symmetry1;
    amplitude2[at] = d.amplitude2;
    pitch2[at] = pitch + d.pitch2;
    symmetry2[at] = d.symmetry2;
    cutoffs[at] = scaledDepth * filterEnvelope + cutoff;
    resonances[at] = d.resonance;
    amplitudes[at] = amp * d.mainAmplitude;
  }
  // Without routes the loop touches only the locals, so the values must be stored here for the
  // next batch to continue from them.
  ampOut.value = amp;
  glideOut.value = glide;
  filterOut.value = filterEnvelope;
  lfoOut.value = lfo;
  smoothedCutoff_ = smoothedCutoff;
  streamIndex += steps;
}

void OrbexVoice::advanceGenerators(int32_t steps) {
  // Counts at kNeverCount are left alone, so such a generator never reaches a boundary by counting
  // down.
  for (int32_t g : {kAmpGenerator, kGlideGenerator, kFilterGenerator, kLfo1Generator})
    if (generators_[g].count < kNeverCount) generators_[g].count -= steps;
  if (generators_[kAmpGenerator].count < 1) ampEnvelope_.nextSegment();
  if (generators_[kGlideGenerator].count < 1) glide_.nextSegment();
  if (generators_[kFilterGenerator].count < 1) filterEnvelope_.nextSegment();
  // "LFO 1 Speed" takes effect at the end of a span, or re-times the running one.
  VoiceLfo& lfo = lfos_[0];
  // Read after the batch, so a dynamic route contributes its amount from the batch's last step.
  const float speed = destinations_[SynGloIns::kLfo1Speed];
  if (generators_[kLfo1Generator].count < 1) {
    lfo.setSpeedModulation(std::clamp(speed, -2.0f, 2.0f));
    lfo.nextSegment();
  } else if (lfo.speedModulation() != speed) {
    lfo.setSpeed(speed);
  }
}

void OrbexVoice::audioPass(int32_t samples) {
  // Uses the same threshold as baseValues, so the unison rendering and its lower level switch
  // together. A spread of 10 gives oscillator 1 8.625 and oscillator 2 the full 10.
  const float spread = routeParams_[SynGloIns::kSpread].realValue();
  if (spread <= kSpreadThreshold) {
    oscillator1_.render(samples);
    oscillator2_.render(samples);
  } else {
    oscillator1_.renderSpread(samples, spread * kOscillator1Spread);
    oscillator2_.renderSpread(samples, spread);
  }
  // Both oscillators must have rendered by now, since the distortion takes their shared bus as its
  // input and the filter takes the distortion's.
  distortion_.process(samples);
  filter_.process(samples);
}
