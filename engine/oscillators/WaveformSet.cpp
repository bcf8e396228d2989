#include "engine/oscillators/WaveformSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoteZeroHz = 8.175798915643707;
constexpr float kPi = 3.14159265358979f;
constexpr float kDivisionByZero = 1e9f;
constexpr float kSilentTableScale = 1000.0f;

float safeDivide(float dividend, float divisor) {
  return divisor == 0.0f ? kDivisionByZero : dividend / divisor;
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

// Partial table k is harmonic k of a sine, tapered by cos^2((k - 1) pi / 512) so that the
// harmonics fade out smoothly towards 256; the taper is part of every waveform.
void WaveformSet::beginBuild() {
  std::fill(tables_.begin(), tables_.end(), 0.0f);
  partials_.clear();
  if (!(sampleRate_ > kMinimumBuildRate)) return;
  partials_.resize(static_cast<size_t>(kHarmonicCount - 1) * kTableSize);
  float* fundamental = partials_.data();
  const float step = safeDivide(2.0f * kPi, static_cast<float>(kTableSize));
  for (int32_t i = 0; i < kTableSize; ++i) fundamental[i] = std::sin(step * static_cast<float>(i));
  for (int32_t k = 2; k < kHarmonicCount; ++k) {
    const float taper = std::cos(static_cast<float>(k - 1) * (kPi / 512.0f));
    const float weight = taper * taper;
    float* partial = partials_.data() + (k - 1) * kTableSize;
    for (int32_t i = 0; i < kTableSize; ++i)
      partial[i] = fundamental[(i * k) & kTableMask] * weight;
  }
}

void WaveformSet::addPartial(int32_t wave, int32_t harmonic, float amplitude, bool reciprocal) {
  if (partials_.empty() || harmonic < 1 || harmonic >= kHarmonicCount) return;
  wave = std::clamp(wave, 0, kWaveformCount - 1);
  if (reciprocal) amplitude = safeDivide(1.0f, amplitude);
  const float* partial = partials_.data() + (harmonic - 1) * kTableSize;
  for (int32_t band = 0; band < kBandCount; ++band) {
    // Higher bands keep fewer harmonics, so the first band that drops this one ends the walk.
    if (harmonic >= limits_[band]) break;
    float* target = mutableTable(band, wave);
    for (int32_t i = 0; i < kTableSize; ++i) target[i] += amplitude * partial[i];
  }
}

void WaveformSet::finishBuild() {
  if (partials_.empty()) return;
  for (int32_t band = 0; band < kBandCount; ++band)
    for (int32_t wave = 0; wave < kWaveformCount; ++wave) normalizePeak(mutableTable(band, wave));
  partials_.clear();
  partials_.shrink_to_fit();
}

// Dividing by the larger peak (rather than multiplying by its reciprocal) makes that peak
// exactly +1 or -1. A table whose peaks are both below 0.001 is scaled by 1000, so a silent one
// stays silent.
void WaveformSet::normalizePeak(float* samples) {
  float highest = 0.0f;
  float lowest = 0.0f;
  for (int32_t i = 0; i < kTableSize; ++i) {
    highest = std::max(highest, samples[i]);
    lowest = std::min(lowest, samples[i]);
  }
  const float peak = std::max(highest, -lowest);
  if (peak * kSilentTableScale > 1.0f) {
    for (int32_t i = 0; i < kTableSize; ++i) samples[i] /= peak;
  } else {
    for (int32_t i = 0; i < kTableSize; ++i) samples[i] *= kSilentTableScale;
  }
}
