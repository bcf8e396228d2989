#include "engine/oscillators/WaveformSet.h"

#include <algorithm>
#include <cmath>
#include <complex>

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
    : sampleRate_(sampleRate), tables_(kBandCount * kWaveformCount * kTableSize, 0.0f) {
  for (int32_t band = 0; band < kBandCount; ++band) limits_[band] = harmonicLimit(band, sampleRate);
}

const float* WaveformSet::table(int32_t band, int32_t wave) const {
  band = std::clamp(band, 0, kBandCount - 1);
  wave = std::clamp(wave, 0, kWaveformCount - 1);
  return tables_.data() + (band * kWaveformCount + wave) * kTableSize;
}

float* WaveformSet::mutableTable(int32_t band, int32_t wave) {
  return const_cast<float*>(table(band, wave));
}

void WaveformSet::beginBuild() {
  std::fill(tables_.begin(), tables_.end(), 0.0f);
  spectra_.clear();
  if (!(sampleRate_ > kMinimumBuildRate)) return;
  spectra_.assign(static_cast<size_t>(kWaveformCount) * kHarmonicCount, 0.0);
}

void WaveformSet::addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal) {
  if (spectra_.empty() || harmonic < 1 || harmonic >= kHarmonicCount) return;
  wave = std::clamp(wave, 0, kWaveformCount - 1);
  if (reciprocal) amplitude = safeDivide(1.0f, amplitude);
  spectra_[wave * kHarmonicCount + harmonic] += amplitude;
}

// Each band of a waveform is synthesized from the waveform's spectrum cut at the band's limit,
// tapered by cos^2((k - 1) pi / 512) so that the harmonics fade out smoothly towards 256 (the taper
// is part of every waveform, computed in single precision as it is defined). A band that gains no
// harmonic over the band above it in pitch is the same table, so it is copied.
void WaveformSet::finishBuild() {
  if (spectra_.empty()) return;
  double taper[kHarmonicCount] = {};
  for (int32_t k = 1; k < kHarmonicCount; ++k) {
    const float cosine = std::cos(static_cast<float>(k - 1) * (kPi / 512.0f));
    taper[k] = static_cast<double>(cosine * cosine);
  }
  const SineTransform& synthesis = tableTransform();
  std::vector<double> sines(kTableSize / 2);
  std::vector<double> samples(kTableSize);
  std::vector<std::complex<double>> work(kTableSize / 4 + 1);
  for (int32_t wave = 0; wave < kWaveformCount; ++wave) {
    const double* amplitudes = spectra_.data() + wave * kHarmonicCount;
    for (int32_t band = 0; band < kBandCount; ++band) {
      const int32_t limit = limits_[band];
      float* target = mutableTable(band, wave);
      if (band > 0) {
        const double* gained = amplitudes + limit;
        const int32_t gainedCount = limits_[band - 1] - limit;
        if (std::all_of(gained, gained + gainedCount, [](double a) { return a == 0.0; })) {
          const float* previous = table(band - 1, wave);
          std::copy(previous, previous + kTableSize, target);
          continue;
        }
      }
      std::fill(sines.begin(), sines.end(), 0.0);
      for (int32_t k = 1; k < limit; ++k) sines[k] = amplitudes[k] * taper[k];
      synthesis.synthesize(sines.data(), samples.data(), work.data());
      std::transform(samples.begin(), samples.end(), target,
                     [](double s) { return static_cast<float>(s); });
      normalizePeak(target);
    }
  }
  spectra_.clear();
  spectra_.shrink_to_fit();
}

// Dividing by the larger peak (rather than multiplying by its reciprocal) makes that peak
// exactly +1 or -1. A table whose peaks are both below 0.001 is scaled by 1000, so a silent one
// stays silent.
void WaveformSet::normalizePeak(float* samples) {
  // The larger of the highest sample and minus the lowest (both from 0) is the largest magnitude,
  // sought in eight running maxima so that the comparisons need not wait for one another.
  constexpr int32_t kLanes = 8;
  float lanePeaks[kLanes] = {};
  for (int32_t i = 0; i < kTableSize; i += kLanes)
    for (int32_t lane = 0; lane < kLanes; ++lane)
      lanePeaks[lane] = std::max(lanePeaks[lane], std::fabs(samples[i + lane]));
  const float peak = *std::max_element(lanePeaks, lanePeaks + kLanes);
  if (peak * kSilentTableScale > 1.0f) {
    for (int32_t i = 0; i < kTableSize; ++i) samples[i] /= peak;
  } else {
    for (int32_t i = 0; i < kTableSize; ++i) samples[i] *= kSilentTableScale;
  }
}
