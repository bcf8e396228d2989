/*
 * Renders several voices of an instrument side by side by moving their state into a LaneBlock and
 * back. A chunk runs in a fixed order: begin sets the width and the bus, add takes voices one at a
 * time and runs their control pass into the shared streams, and render calls the kernel and writes
 * the state back. All lanes share one set of settings, taken from the first voice; a voice that
 * add refuses has to be rendered by other means. The voices must stay alive and unchanged between
 * add and render.
 */
#include "engine/lanes/VoiceLanes.h"

#include <cmath>

#include "engine/oscillators/OscillatorBase.h"
#include "engine/voice/SynGloIns.h"

namespace {

using lanes::kLaneBandStride;
using lanes::kLaneCapacity;
using lanes::kLaneCopies;

static_assert(kLaneBandStride == MixedTables::kBandStride, "the kernels read the mixed tables");

}  // namespace

// The band the kernel asks for when a lane's pitch moves it to another band offset.
int32_t VoiceLanes::bandFor(const void* sources, int32_t lane, int32_t note) {
  // sources is the oscillator's bandSources_ array, one entry per lane, as handed over in render.
  const BandSource& source = static_cast<const BandSource*>(sources)[lane];
  int32_t band = -1;
  // A cleared lane has no wavetable and so keeps its band, as does a lane whose wavetable gives no
  // answer.
  if (!source.wavetable || !source.wavetable->bandFor(source.instrument, note, &band, nullptr))
    return -1;
  return band;
}

VoiceLanes::VoiceLanes() {
  setWidth(kAutomaticWidth);
  for (lanes::LaneOscillator& lane : block_.oscillator) lane.bandFor = &VoiceLanes::bandFor;
}

// A forced width is rounded down to one the CPU runs: 8 without AVX2 becomes 4, and 3 becomes 1.
void VoiceLanes::setWidth(int32_t width) {
  automatic_ = width == kAutomaticWidth;
  if (automatic_) width = lanes::bestLaneWidth();
  width_ = lanes::kScalarLanes;
  for (int32_t w : {lanes::kAvx2Lanes, lanes::kSse2Lanes})
    if (width >= w && lanes::laneWidthAvailable(w)) {
      width_ = w;
      break;
    }
  useWidth(width_);
}

// The stream layout follows the width: a group's step holds every stream's entries of its lanes.
void VoiceLanes::useWidth(int32_t width) {
  // Within a step the streams follow each other, width floats each, so stream s starts s * width
  // floats in. The block's pointers and strides must change together, since both the kernel and
  // column rely on them.
  chunkWidth_ = width;
  block_.stepFloats = OrbexVoice::kStreamCount * width;
  block_.groupFloats = kStreamEntries * block_.stepFloats;
  const auto stream = [this, width](int32_t s) { return streams_ + s * width; };
  for (int32_t o = 0; o < 2; ++o) {
    lanes::LaneOscillator& lane = block_.oscillator[o];
    const int32_t first = o == 0 ? OrbexVoice::kAmplitude1Stream : OrbexVoice::kAmplitude2Stream;
    lane.amplitude = stream(first);
    lane.pitch = stream(first + 1);
    lane.symmetry = stream(first + 2);
  }
  block_.filter.cutoff = stream(OrbexVoice::kCutoffStream);
  block_.filter.resonance = stream(OrbexVoice::kResonanceStream);
  block_.filter.level = stream(OrbexVoice::kAmplitudeStream);
}

// First entry of one lane's stream; later steps follow stepFloats apart. At width 8, lane 10 lies
// in group 1 at position 2, so the offset is groupFloats + stream * 8 + 2.
float* VoiceLanes::column(int32_t lane, int32_t stream) {
  return streams_ + lane / chunkWidth_ * block_.groupFloats + stream * chunkWidth_ +
         lane % chunkWidth_;
}

// The comparison is exact, floats included, because the kernel applies one value of each setting
// to every lane.
bool VoiceLanes::ChunkSettings::operator==(const ChunkSettings& other) const {
  return spread == other.spread && filterType == other.filterType &&
         distortionType == other.distortionType && intensity == other.intensity &&
         wavetables[0] == other.wavetables[0] && wavetables[1] == other.wavetables[1];
}

// A group costs its whole width however few of its lanes play: chosen automatically, a single
// voice renders through its own chain and up to four voices in the narrower lanes.
void VoiceLanes::begin(int32_t samples, float* filterBus, int32_t voices) {
  // The automatic choice only narrows width_, the widest allowed: on an AVX2 CPU 1 voice gives
  // scalar, 2 to 4 give SSE2 and 5 or more stay at 8. A forced width is kept whatever the voice
  // count.
  int32_t width = width_;
  if (automatic_ && voices <= 1)
    width = lanes::kScalarLanes;
  else if (automatic_ && voices <= lanes::kSse2Lanes && width > lanes::kSse2Lanes)
    width = lanes::kSse2Lanes;
  // The layout has to be settled before add writes any stream entry.
  if (width != chunkWidth_) useWidth(width);
  samples_ = samples;
  count_ = 0;
  block_.bus = filterBus;
}

// What the voice's modules would do in their own passes, and whether the lanes can do the same:
// every module ready and wired, and a filter type and distortion curve the kernel has.
bool VoiceLanes::laneable(OrbexVoice& voice, ChunkSettings& settings) {
  // Only reads the voice, so a refusal leaves it as it was; settings may then be partly filled and
  // must not be used.
  if (!voice.instrument() || !voice.routeParams_) return false;
  const VoiceOscillator* oscillators[2] = {&voice.oscillator1_, &voice.oscillator2_};
  for (int32_t o = 0; o < 2; ++o) {
    const VoiceOscillator& osc = *oscillators[o];
    if (!osc.isReady() || !osc.currentBus(0) || !osc.wavetable_) return false;
    settings.wavetables[o] = osc.wavetable_;
  }
  const Distortion& distortion = voice.distortion_;
  if (!distortion.currentRow_ || !distortion.sharedBus(0) || !distortion.currentBus(0))
    return false;
  settings.distortionType = distortion.param(Distortion::kType).value();
  settings.intensity = distortion.param(Distortion::kIntense).realValue();
  // With both streams present the curve would vary per voice and over time, while the block holds
  // one set of constants for the chunk, so such a voice is refused.
  const bool modulaStreams = distortion.intensityStream_ && distortion.amplitudeStream_;
  if (settings.distortionType == Distortion::kModula && modulaStreams) return false;
  if (settings.distortionType < Distortion::kHard || settings.distortionType > Distortion::kModula)
    return false;
  const VoiceFilter& filter = voice.filter_;
  if (!filter.currentRow_ || !filter.isReady() || !filter.sharedBus(0) || !filter.currentBus(0))
    return false;
  // Type 0 stands for a filter switched off, in which case the stored type does not matter.
  settings.filterType =
      filter.param(VoiceFilter::kOffOn).isOn() ? filter.param(VoiceFilter::kType).value() : 0;
  if (settings.filterType < 0 || settings.filterType > VoiceFilter::kBr24) return false;
  settings.spread = voice.routeParams_[SynGloIns::kSpread].realValue();
  return true;
}

// The chunk's uniform settings, from its first lane voice: unison copies and their factors,
// the distortion curve's constants and the filter type.
void VoiceLanes::adopt(const ChunkSettings& settings) {
  settings_ = settings;
  const bool unison = settings.spread > OrbexVoice::kSpreadThreshold;
  block_.copies = unison ? kLaneCopies : 1;
  for (int32_t o = 0; o < 2; ++o) {
    float* factors = copyFactors_[o];
    // Copies outside unison keep factor 1, so their increments stay at the plain base value.
    for (int32_t c = 0; c < kLaneCopies; ++c) factors[c] = 1.0f;
    const float spread =
        o == 0 ? settings.spread * OrbexVoice::kOscillator1Spread : settings.spread;
    // i counts places in the adding order and step.copy names the copy added there. The order is
    // kept because float sums depend on it; the factor is computed from the place but stored under
    // the copy.
    for (int32_t i = 0; i < block_.copies; ++i) {
      const OscillatorBase::SpreadStep& step = OscillatorBase::kSpreadSteps[i];
      block_.copyOrder[i] = unison ? step.copy : 0;
      if (unison) factors[step.copy] = OscillatorBase::spreadFactor(i, spread);
    }
  }
  const float intensity = settings.intensity;
  if (settings.distortionType == Distortion::kSoft) {
    const Distortion::SoftCurve curve = Distortion::SoftCurve::at(intensity);
    block_.shape = lanes::LaneShape::kSoft;
    block_.shapeA = curve.wet;
    block_.shapeB = curve.dry;
  } else {
    // "Modula" without its streams is the hard curve at "Intense", as in Distortion.
    const Distortion::HardCurve curve = Distortion::HardCurve::at(intensity);
    // An intensity of exactly 0 skips the curve; the constants are still filled in but not needed.
    block_.shape = intensity == 0.0f ? lanes::LaneShape::kPass : lanes::LaneShape::kHard;
    block_.shapeA = curve.dry;
    block_.shapeB = curve.knee;
    block_.shapeC = curve.ceiling;
  }
  block_.filterType = settings.filterType;
}

// Returns false before the voice's control pass has run, so a refused voice has not advanced and
// can still be rendered another way. finished is written only when the voice is taken.
bool VoiceLanes::add(OrbexVoice& voice, bool& finished) {
  if (chunkWidth_ == lanes::kScalarLanes || count_ == kLaneCapacity) return false;
  ChunkSettings settings;
  if (!laneable(voice, settings)) return false;
  // The first accepted voice sets the chunk's settings; later ones must match them exactly.
  if (count_ == 0)
    adopt(settings);
  else if (!(settings == settings_))
    return false;
  const int32_t lane = count_++;
  float* columns[OrbexVoice::kStreamCount];
  for (int32_t s = 0; s < OrbexVoice::kStreamCount; ++s) columns[s] = column(lane, s);
  // Writes the control streams straight into this lane's columns, with stepFloats between steps,
  // so no copy is needed before the kernel runs.
  voice.controlPass(samples_, columns, block_.stepFloats);
  // Read after the control pass, so it tells whether the envelope is idle at the end of this
  // chunk, whose audio render still has to produce.
  finished = voice.ampEnvelope().isIdle();
  voices_[lane] = &voice;
  readVoice(voice, lane);
  return true;
}

// All three copies are loaded even without unison, so that writeVoice returns the idle ones as
// they were. The copy factors must already be set by adopt.
void VoiceLanes::readVoice(OrbexVoice& voice, int32_t lane) {
  const VoiceOscillator* oscillators[2] = {&voice.oscillator1_, &voice.oscillator2_};
  for (int32_t o = 0; o < 2; ++o) {
    const VoiceOscillator& osc = *oscillators[o];
    lanes::LaneOscillator& lo = block_.oscillator[o];
    for (int32_t c = 0; c < kLaneCopies; ++c) {
      lo.phase[c][lane] = osc.phases_[c];
      lo.bandOffset[c][lane] = osc.bandOffsets_[c];
      // The kernel wants a sample offset, not a band number: band 3 becomes 3 * 1032 = 3096, and
      // writeVoice divides it back exactly.
      lo.bandStart[c][lane] = osc.bands_[c] * kLaneBandStride;
      lo.incrementBase[c][lane] = osc.baseIncrement_ * copyFactors_[o][c];
    }
    lo.keyNote[lane] = osc.keyNote_;
    bandSources_[o][lane] = {osc.wavetable_, osc.currentInstrument()};
  }
  const VoiceFilter& filter = voice.filter_;
  lanes::LaneFilter& lf = block_.filter;
  lf.low1[lane] = filter.stage1_.low;
  lf.high1[lane] = filter.stage1_.high;
  lf.band1[lane] = filter.stage1_.band;
  lf.low2[lane] = filter.stage2_.low;
  lf.high2[lane] = filter.stage2_.high;
  lf.band2[lane] = filter.stage2_.band;
  lf.f[lane] = filter.f_;
  lf.g[lane] = filter.g_;
  lf.k[lane] = filter.k_;
  lf.rateScale[lane] = filter.rateScale_;
  lf.amplitude[lane] = filter.amplitude_;
  lf.amplitudeTarget[lane] = filter.amplitudeTarget_;
  lf.amplitudeStep[lane] = filter.amplitudeStep_;
}

// Stores back the running state only. Increment bases, key note and rate scale are inputs to the
// chunk, and the voice keeps its own.
void VoiceLanes::writeVoice(OrbexVoice& voice, int32_t lane) const {
  VoiceOscillator* oscillators[2] = {&voice.oscillator1_, &voice.oscillator2_};
  for (int32_t o = 0; o < 2; ++o) {
    VoiceOscillator& osc = *oscillators[o];
    const lanes::LaneOscillator& lo = block_.oscillator[o];
    for (int32_t c = 0; c < kLaneCopies; ++c) {
      osc.phases_[c] = lo.phase[c][lane];
      osc.bandOffsets_[c] = lo.bandOffset[c][lane];
      osc.bands_[c] = lo.bandStart[c][lane] / kLaneBandStride;
    }
  }
  VoiceFilter& filter = voice.filter_;
  const lanes::LaneFilter& lf = block_.filter;
  filter.stage1_ = {lf.low1[lane], lf.high1[lane], lf.band1[lane]};
  filter.stage2_ = {lf.low2[lane], lf.high2[lane], lf.band2[lane]};
  filter.f_ = lf.f[lane];
  filter.g_ = lf.g[lane];
  filter.k_ = lf.k[lane];
  filter.amplitude_ = lf.amplitude[lane];
  filter.amplitudeTarget_ = lf.amplitudeTarget[lane];
  filter.amplitudeStep_ = lf.amplitudeStep[lane];
}

// A lane of a last partial group: silent state and streams that move nothing, so it computes
// numbers like any other lane; its output is not added.
void VoiceLanes::clearLane(int32_t lane) {
  // The lane may still hold a voice of an earlier chunk, so each field is overwritten.
  for (lanes::LaneOscillator& lo : block_.oscillator) {
    for (int32_t c = 0; c < kLaneCopies; ++c) {
      lo.phase[c][lane] = 0.0;
      lo.bandOffset[c][lane] = 0;
      lo.bandStart[c][lane] = 0;
      lo.incrementBase[c][lane] = 0.0f;
    }
    lo.keyNote[lane] = 0;
  }
  for (auto& sources : bandSources_) sources[lane] = {};
  lanes::LaneFilter& lf = block_.filter;
  for (double* state : {lf.low1, lf.high1, lf.band1, lf.low2, lf.high2, lf.band2, lf.f})
    state[lane] = 0.0;
  for (float* value : {lf.g, lf.k, lf.amplitude, lf.amplitudeTarget, lf.amplitudeStep})
    value[lane] = 0.0f;
  lf.rateScale[lane] = 1.0f;
  // Only the steps this chunk covers are cleared; the stride skips the entries of other lanes and
  // streams.
  const int32_t steps = controlStepsOf(samples_);
  for (int32_t s = 0; s < OrbexVoice::kStreamCount; ++s) {
    float* entry = column(lane, s);
    for (int32_t step = 0; step < steps; ++step) entry[step * block_.stepFloats] = 0.0f;
  }
}

void VoiceLanes::render() {
  // Also covers a scalar chunk, where add takes no voice.
  if (count_ == 0) return;
  block_.samples = samples_;
  block_.lanes = count_;
  // One lease per oscillator serves every lane, because matching settings mean matching
  // wavetables; laneable has already refused missing ones.
  for (int32_t o = 0; o < 2; ++o) {
    leases_[o].emplace(settings_.wavetables[o]->mixedTables());
    block_.oscillator[o].tables = leases_[o]->band(0);
    block_.oscillator[o].sources = bandSources_[o];
  }
  // Lanes of a last partial group compute on neutral state and add nothing.
  const int32_t groupEnd = (count_ + chunkWidth_ - 1) / chunkWidth_ * chunkWidth_;
  // Rounds up to whole groups: 5 voices at width 4 give 8, so lanes 5 to 7 are cleared.
  for (int32_t lane = count_; lane < groupEnd; ++lane) clearLane(lane);
  // With a voice taken the width is 4 or 8, since add refuses at scalar width.
  if (chunkWidth_ == lanes::kAvx2Lanes)
    lanes::renderLanesAvx2(block_);
  else
    lanes::renderLanesSse2(block_);
  // The tables are released only after the kernel has returned, as it reads them throughout the
  // chunk.
  leases_[0].reset();
  leases_[1].reset();
  // Resetting the count afterwards makes a second render without new voices do nothing, so the
  // chunk is not added to the bus twice.
  for (int32_t lane = 0; lane < count_; ++lane) writeVoice(*voices_[lane], lane);
  count_ = 0;
}
