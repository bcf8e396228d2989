#include "engine/oscillators/WaveformSet.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>

#include "engine/oscillators/ParallelJobs.h"
#include "engine/oscillators/SineTransform.h"

namespace {

constexpr double kNoteZeroHz = 8.175798915643707;
constexpr float kPi = 3.14159265358979f;
constexpr float kDivisionByZero = 1e9f;
constexpr float kSilentTableScale = 1000.0f;

float safeDivide(float dividend, float divisor) {
  return divisor == 0.0f ? kDivisionByZero : dividend / divisor;
}

// One transform for every table of every set, so its factors are made once per process.
const SineTransform& tableTransform() {
  static const SineTransform transform(WaveformSet::kTableSize);
  return transform;
}

}  // namespace

int32_t WaveformSet::bandNote(int32_t band) {
  return kFirstBandNote + kBandNoteStep * std::clamp(band, 0, kBandCount - 1);
}

double WaveformSet::bandFrequency(int32_t band) {
  return kNoteZeroHz * std::exp2(bandNote(band) / 12.0);
}

int32_t WaveformSet::bandOfNote(int32_t note) {
  const int32_t above = note - kFirstBandNote;
  // ceil(above / 3) for either sign; the clamp takes care of notes below the first band.
  const int32_t band = above > 0 ? (above + kBandNoteStep - 1) / kBandNoteStep : 0;
  return std::min(band, kBandCount - 1);
}

int32_t WaveformSet::harmonicLimit(int32_t band, float sampleRate) {
  const double limit = kBandLimitFraction * static_cast<double>(sampleRate) / bandFrequency(band);
  // A rate that is not finite must not reach the integer conversion.
  if (!(limit > 0.0)) return 0;
  return static_cast<int32_t>(std::min(limit, static_cast<double>(kHarmonicCount)));
}

WaveformSet::WaveformSet(float sampleRate)
    : sampleRate_(sampleRate), storage_(new float[kTableSize]()) {  // one silent table for all
  for (int32_t band = 0; band < kBandCount; ++band) limits_[band] = harmonicLimit(band, sampleRate);
}

WaveformSet::~WaveformSet() = default;

int32_t WaveformSet::defaultBuildThreads() {
  return ParallelJobs::defaultThreadCount();
}

const float* WaveformSet::table(int32_t band, int32_t wave) const {
  band = std::clamp(band, 0, kBandCount - 1);
  wave = std::clamp(wave, 0, kWaveformCount - 1);
  return storage_.get() + slots_[band * kWaveformCount + wave] * kTableSize;
}

int64_t WaveformSet::storedBytes() const {
  return int64_t{storedCount_} * kTableSize * static_cast<int64_t>(sizeof(float));
}

void WaveformSet::beginBuild(int32_t threadCount) {
  spectra_.clear();
  synthesizers_.reset();
  if (!(sampleRate_ > kMinimumBuildRate)) return;
  spectra_.assign(static_cast<size_t>(kWaveformCount) * kHarmonicCount, 0.0);
  synthesizers_ = std::make_unique<ParallelJobs>(threadCount);
}

void WaveformSet::addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal) {
  if (spectra_.empty() || harmonic < 1 || harmonic >= kHarmonicCount) return;
  wave = std::clamp(wave, 0, kWaveformCount - 1);
  if (reciprocal) amplitude = safeDivide(1.0f, amplitude);
  spectra_[wave * kHarmonicCount + harmonic] += amplitude;
}

// Whether band `band` of two waveforms is synthesized from the same harmonics (both cut at the
// band's limit), and so is the same table.
bool WaveformSet::sameInput(int32_t band, int32_t wave, int32_t otherWave) const {
  const double* amplitudes = spectra_.data() + wave * kHarmonicCount;
  const double* others = spectra_.data() + otherWave * kHarmonicCount;
  const int32_t limit = std::max(limits_[band], 1);  // a band may keep no harmonic at all
  return std::equal(amplitudes + 1, amplitudes + limit, others + 1);
}

// For every table the number of the table it equals because both come from the same harmonics,
// or its own number when it is the first of its kind and so is synthesized: a band that gains no
// harmonic over the band above it in pitch repeats that band, and the upper bands of several
// waveforms often keep the same few harmonics.
std::vector<int32_t> WaveformSet::tableSources() const {
  std::vector<int32_t> sources(kSetTableCount);
  for (int32_t band = 0; band < kBandCount; ++band) {
    for (int32_t wave = 0; wave < kWaveformCount; ++wave) {
      const int32_t table = band * kWaveformCount + wave;
      sources[table] = table;
      if (band > 0) {
        const double* gained = spectra_.data() + wave * kHarmonicCount + limits_[band];
        const int32_t gainedCount = limits_[band - 1] - limits_[band];
        if (std::all_of(gained, gained + gainedCount, [](double a) { return a == 0.0; })) {
          sources[table] = sources[table - kWaveformCount];
          continue;
        }
      }
      for (int32_t other = 0; other < wave; ++other) {
        if (sameInput(band, wave, other)) {
          sources[table] = sources[band * kWaveformCount + other];
          break;
        }
      }
    }
  }
  return sources;
}

// Each distinct table is synthesized from its waveform's spectrum cut at the band's limit,
// tapered by cos^2((k - 1) pi / 512) so that the harmonics fade out smoothly towards 256 (the
// taper is part of every waveform, computed in single precision as it is defined), then
// peak-normalized, into a slot of its own; those tables are independent, so they are shared out
// among the threads started by beginBuild. A repeated table takes the slot of the first of its
// kind.
void WaveformSet::finishBuild() {
  if (spectra_.empty()) return;
  double taper[kHarmonicCount] = {};
  for (int32_t k = 1; k < kHarmonicCount; ++k) {
    const float cosine = std::cos(static_cast<float>(k - 1) * (kPi / 512.0f));
    taper[k] = static_cast<double>(cosine * cosine);
  }
  const std::vector<int32_t> sources = tableSources();
  std::vector<int32_t> distinct;
  for (int32_t table = 0; table < kSetTableCount; ++table) {
    if (sources[table] == table) {
      slots_[table] = static_cast<int16_t>(distinct.size());
      distinct.push_back(table);
    } else {
      slots_[table] = slots_[sources[table]];
    }
  }
  storedCount_ = static_cast<int32_t>(distinct.size());
  // Left unfilled: every slot is written below, and untouched memory costs nothing until then.
  storage_.reset(new float[distinct.size() * kTableSize]);
  synthesizers_->run(storedCount_, [&](int32_t first, int32_t end) {
    synthesizeTables(distinct.data(), first, end, taper);
  });
  synthesizers_.reset();
  spectra_.clear();
  spectra_.shrink_to_fit();
}

// A cycle of sines is odd (f[1024 - n] = -f[n], f[0] = f[512] = 0), and rounding, the peak and
// the scaling keep that exactly, so only the first half is converted and scaled and the second
// half is its mirror: the same samples as normalizing the whole cycle.
void WaveformSet::synthesizeTables(const int32_t* tables, int32_t first, int32_t end,
                                   const double* taper) {
  constexpr int32_t kHalf = kTableSize / 2;
  const SineTransform& synthesis = tableTransform();
  // On the stack (12 kB), so that a helper thread never needs an allocator arena of its own.
  double sines[kHalf];
  double half[kHalf];
  std::complex<double> work[kHalf / 2 + 1];
  for (int32_t slot = first; slot < end; ++slot) {
    const int32_t limit = limits_[tables[slot] / kWaveformCount];
    const double* amplitudes = spectra_.data() + (tables[slot] % kWaveformCount) * kHarmonicCount;
    std::fill(std::begin(sines), std::end(sines), 0.0);
    for (int32_t k = 1; k < limit; ++k) sines[k] = amplitudes[k] * taper[k];
    synthesis.synthesizeHalf(sines, half, work);
    float* target = storage_.get() + slot * kTableSize;
    std::transform(std::begin(half), std::end(half), target,
                   [](double s) { return static_cast<float>(s); });
    scaleToPeak(target, kHalf, largestMagnitude(target, kHalf));
    target[kHalf] = 0.0f;
    for (int32_t n = 1; n < kHalf; ++n) target[kTableSize - n] = -target[n];
  }
}

void WaveformSet::normalizePeak(float* samples) {
  scaleToPeak(samples, kTableSize, largestMagnitude(samples, kTableSize));
}

// The larger of the highest sample and minus the lowest (both from 0) is the largest magnitude,
// sought in eight running maxima so that the comparisons need not wait for one another.
float WaveformSet::largestMagnitude(const float* samples, int32_t count) {
  constexpr int32_t kLanes = 8;
  float lanePeaks[kLanes] = {};
  for (int32_t i = 0; i < count; i += kLanes)
    for (int32_t lane = 0; lane < kLanes; ++lane)
      lanePeaks[lane] = std::max(lanePeaks[lane], std::fabs(samples[i + lane]));
  return *std::max_element(lanePeaks, lanePeaks + kLanes);
}

// Dividing by the larger peak (rather than multiplying by its reciprocal) makes that peak
// exactly +1 or -1. A table whose peaks are both below 0.001 is scaled by 1000, so a silent one
// stays silent.
void WaveformSet::scaleToPeak(float* samples, int32_t count, float peak) {
  if (peak * kSilentTableScale > 1.0f) {
    for (int32_t i = 0; i < count; ++i) samples[i] /= peak;
  } else {
    for (int32_t i = 0; i < count; ++i) samples[i] *= kSilentTableScale;
  }
}
