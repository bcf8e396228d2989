#include "engine/oscillators/VoiceOscillator.h"

#include <algorithm>
#include <cmath>

#include "modules/TypeTag.h"

namespace {

constexpr int32_t kTableSize = WaveSource::kTableSize;
constexpr int32_t kTableMask = WaveformSet::kTableMask;
constexpr double kHalfTable = kTableSize / 2;
constexpr float kMinSymmetry = 0.01f;
constexpr float kMaxSymmetry = 1.99f;
constexpr int32_t kSemitonesPerBandOffset = WaveformSet::kBandNoteStep;

// y^4 with this cubic y approximates 2^(4p) over -1..1 (p = 1/48 is one semitone).
float pitchFactor(float p) {
  const float y =
      ((0.05362607007876781f * p + 0.2480732860777168f) * p + 0.695218770961068f) * p + 1.0f;
  const float y2 = y * y;
  return y2 * y2;
}

// Halved until it fits one table per sample. An increment that is not finite (or negative)
// cannot be halved into range; it stops the phase instead of looping or reading outside the table.
float limitIncrement(float increment) {
  if (!(increment >= 0.0f) || !std::isfinite(increment)) return 0.0f;
  while (increment > VoiceOscillator::kMaxIncrement) increment *= 0.5f;
  return increment;
}

// Adds `count` samples of one control step into `out` and returns the phase that follows. The
// bend of the symmetry is compiled out for the common symmetry of exactly 1, where it would give
// the same positions.
template <bool kBent>
double addStep(const float* table, double phase, double increment, float symmetry, float amplitude,
               float* out, int32_t count) {
  const double bentHalf = symmetry * kHalfTable;
  const double secondSlope = 2.0 - symmetry;
  for (int32_t j = 0; j < count; ++j) {
    if (phase >= kTableSize) phase -= kTableSize;
    double position = phase;
    if constexpr (kBent)
      position =
          phase < kHalfTable ? symmetry * phase : bentHalf + secondSlope * (phase - kHalfTable);
    const int32_t whole = static_cast<int32_t>(position);
    const float fraction = static_cast<float>(position - whole);
    const int32_t k = whole & kTableMask;
    const float y = (1.0f - fraction) * table[k] + fraction * table[(k + 1) & kTableMask];
    out[j] += y * amplitude;
    phase += increment;
  }
  return phase;
}

}  // namespace

VoiceOscillator::VoiceOscillator() {
  copies_ = kCopyCount;
}

void VoiceOscillator::buildTable(ParamTable** tableCell, int32_t instrumentCount) {
  if (adoptTable(tableCell, instrumentCount, kParamCount)) {
    ParamDesc* row = table_->row(0);
    // clang-format off
    table_->defineVersion();
    row[kOnOff]   .defineOnOff  ("S0 On/Off", 1);
    row[kCent]    .defineNumeric("Cent", "cent", 0.0f, -100, 100, 0, 0, 0);
    row[kOctave]  .defineNumeric("Octave", "", 0.0f, -2, 7, 0, 0, 0);
    row[kSemitone].defineNumeric("Semitone", "", 0.0f, -11, 11, 0, 0, 0);
    row[kTrack]   .defineOnOff  ("Track", 1);
    row[kFreeRun] .defineOnOff  ("FreeRun", 0);
    // clang-format on
    table_->finalize();
  }
  // Readiness depends on the table as well as on the sources and the rate.
  refresh();
}

uint32_t VoiceOscillator::typeTag() const {
  return ::typeTag("GOD2");
}

bool VoiceOscillator::activate() {
  ModuleBase::activate();
  ready_ = wavetable_ && amplitudeStream_ && pitchStream_ && symmetryStream_ && table_ &&
           sampleRate_ > kMinimumSampleRate;
  return ready_;
}

void VoiceOscillator::setSources(WaveSource* wavetable, const float* amplitude, const float* pitch,
                                 const float* symmetry) {
  wavetable_ = wavetable;
  amplitudeStream_ = amplitude;
  pitchStream_ = pitch;
  symmetryStream_ = symmetry;
  refresh();
}

void VoiceOscillator::setRandomSource(RandomSource* source) {
  randomSource_ = source;
}

int32_t VoiceOscillator::nextRandom() {
  if (randomSource_) return randomSource_->random15();
  ownRandomState_ = ownRandomState_ * 1103515245u + 12345u;
  return static_cast<int32_t>(ownRandomState_ >> 16 & 0x7FFF);
}

void VoiceOscillator::startNote(int32_t instrument, const NoteEvent& event, bool stolen) {
  if (!ready_) return;
  ModuleBase::startNote(instrument, event, stolen);
  if (!currentRow_) return;
  const float frequency = pitchFrequency(event.note, kTrack, kOctave, kSemitone, kCent);
  // A tuning that answers with no usable frequency leaves the oscillator standing still rather
  // than feeding a non-finite increment to the sample loop.
  float increment = frequency / sampleRate_ * static_cast<float>(kTableSize);
  if (!(increment >= 0.0f) || !std::isfinite(increment)) increment = 0.0f;
  keyNote_ = pitchNote(event.note, kTrack, kOctave, kSemitone);
  int32_t band = 0;
  float octaveFactor = 1.0f;
  if (wavetable_->bandFor(currentInstrument_, keyNote_, &band, &octaveFactor))
    std::fill(std::begin(bands_), std::end(bands_), band);
  baseIncrement_ = increment * octaveFactor;
  std::fill(std::begin(bandOffsets_), std::end(bandOffsets_), 0);
  if (stolen) return;
  const bool freeRun = param(kFreeRun).isOn();
  for (double& phase : phases_)
    phase = freeRun ? static_cast<double>(nextRandom() & kTableMask) : 0.0;
}

// Per control step: the band follows the pitch in steps of 3 semitones (so the table stays
// limited for the note that sounds), the increment follows it through the cubic approximation,
// and the symmetry bends the phase. Per sample: wrap, bend, interpolate, add.
void VoiceOscillator::renderCopy(int32_t samples, int32_t copy) {
  renderCopyAdding(currentBuses_[0], samples, copy);
}

void VoiceOscillator::renderCopyAdding(float* out, int32_t samples, int32_t copy) {
  if (!ready_ || !out || copy < 0 || copy >= kCopyCount) return;
  samples = std::clamp(samples, 0, kMaxChunkSamples);

  const MixedTables::Lease lease(wavetable_->mixedTables());
  double phase = phases_[copy];
  int32_t bandOffset = bandOffsets_[copy];
  int32_t band = bands_[copy];
  const float* table = lease.band(band);
  const float incrementBase = baseIncrement_ * incrementFactor_;

  for (int32_t start = 0, step = 0; start < samples; start += kStepSamples, ++step) {
    const float amplitude = amplitudeStream_[step];
    float pitch = pitchStream_[step];
    pitch = std::isnan(pitch) ? 0.0f : std::clamp(pitch, -1.0f, 1.0f);
    const int32_t offset = static_cast<int32_t>(pitch * kBandOffsetScale);
    if (offset != bandOffset) {
      bandOffset = offset;
      int32_t fetched = band;
      if (wavetable_->bandFor(currentInstrument_, keyNote_ + kSemitonesPerBandOffset * offset,
                              &fetched, nullptr)) {
        band = fetched;
        table = lease.band(band);
      }
    }
    const double increment = limitIncrement(pitchFactor(pitch) * incrementBase);
    float symmetry = symmetryStream_[step];
    symmetry = std::isnan(symmetry) ? 1.0f : std::clamp(symmetry, kMinSymmetry, kMaxSymmetry);
    const int32_t count = std::min(kStepSamples, samples - start);
    phase = symmetry == 1.0f
                ? addStep<false>(table, phase, increment, symmetry, amplitude, out + start, count)
                : addStep<true>(table, phase, increment, symmetry, amplitude, out + start, count);
  }
  // The last step may leave the phase up to one increment past the cycle; the next sample would
  // wrap it first, so wrapping here changes nothing but keeps the stored phase within 0..1024.
  if (phase >= kTableSize) phase -= kTableSize;
  phases_[copy] = phase;
  bandOffsets_[copy] = bandOffset;
  bands_[copy] = band;
}
