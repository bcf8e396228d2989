// The shared waveform sets: band layout and limits, the 30 recipes, peak normalization, and the
// per-rate cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/WaveAnalysis.h"
#include "engine/oscillators/WaveformRecipes.h"
#include "engine/oscillators/WaveformSet.h"
#include "engine/oscillators/WaveformStore.h"
#include "engine/oscillators/WavetableOscillator.h"

namespace {

constexpr int kSize = WaveformSet::kTableSize;
constexpr int kBands = WaveformSet::kBandCount;
constexpr int kWaves = WaveformSet::kWaveformCount;

std::shared_ptr<const WaveformSet> oscillatorSet(float rate) {
  return WaveformStore::acquire(std::type_index(typeid(WavetableOscillator)), rate,
                                [](WaveformSet& set) { WaveformRecipes::addAll(set); });
}

// The recipes written out as plain formulas: the amplitude of harmonic n of waveform w before
// the taper, 0 when the waveform lacks it.
double recipeAmplitude(int w, int n) {
  const bool odd = n % 2 == 1;
  const auto pick = [n](std::initializer_list<std::pair<int, double>> factors) {
    for (const auto& entry : factors)
      if (entry.first == n) return entry.second;
    return 1.0;
  };
  switch (w) {
    case 0:
      return n == 1 ? 1.0 : 0.0;
    case 1:  // +1/n^2 at n = 1, 5, 9, ...; -1/n^2 at n = 3, 7, 11, ...
      if (!odd) return 0.0;
      return (n % 4 == 1 ? 1.0 : -1.0) / (double(n) * n);
    case 2:
      return 1.0 / n;
    case 3:
      return odd && n <= 253 ? 1.0 / n : 0.0;
    case 4: {  // groups k = 3, 7, ..., 251: k-2 -> 1/(k-2), k -> 1/k, k+1 -> 1/k
      if (n % 4 == 1 && n <= 249) return 1.0 / n;
      if (n % 4 == 3 && n <= 251) return 1.0 / n;
      if (n % 4 == 0 && n <= 252) return 1.0 / (n - 1);
      return 0.0;
    }
    case 5:
      return odd && n <= 253 ? 1.0 / std::sqrt(double(n)) : 0.0;
    case 6:
      return !odd && n <= 252 ? 1.0 / std::sqrt(double(n)) : 0.0;
    case 7:
      return !odd && n <= 252 ? 1.0 / (double(n) * n) : 0.0;
    case 8:
      return !odd && n <= 252 ? 1.0 / n : 0.0;
    case 9:
      return 1.0 / (n * pick({{3, 0.1}, {10, 0.1}, {5, 0.3}, {6, 0.3}, {7, 0.5}, {9, 0.5}}));
    case 10:
      return 1.0 / (n * pick({{2, 0.5}, {4, 0.3}, {6, 2.0}, {7, 2.5}, {9, 1.5}}));
    case 11:
      return 1.0 / (n * pick({{3, 0.3}, {10, 0.3}, {5, 0.5}, {6, 0.5}, {7, 0.7}, {9, 0.7}}));
    case 12: {  // groups k = 6, 10, ..., 254: k-5 -> 1/(k-5), k-4 -> 1/(k-1), k-3, k-2 -> 1/k
      if (n > 252) return 0.0;
      switch (n % 4) {
        case 1:
          return 1.0 / n;
        case 2:
          return 1.0 / (n + 3);
        case 3:
          return 1.0 / (n + 3);
        default:
          return 1.0 / (n + 2);
      }
    }
    case 13:
      return 1.0 / std::sqrt(double(n));
    case 14:
    case 15: {
      if (n > 252) return 0.0;
      static const double kRich2[] = {1.1, 1.2, 1.1, 0.9, 0.7, 0.5};
      static const double kRich3[] = {1.2, 1.4, 1.2, 0.8, 0.4, 0.2};
      const int base = (n - 1) / 6 * 6 + 1;
      return 1.0 / ((w == 14 ? kRich2 : kRich3)[n - base] * base);
    }
    case 16:
      return n < 32 ? 1.0 / n : 1.0 / (4.0 * (std::abs(40 - n) + 1));
    case 17:
      return n < 32 ? 1.0 / n : 1.0 / (1.8 * (std::abs(50 - n) + 1));
    case 18: {
      const int r = n % 8;
      const double m = (r == 1 || r == 3) ? 0.7 : (r == 5 || r == 7) ? 1.4 : 1.0;
      return 1.0 / (n * m);
    }
    case 19:
      return odd ? 1.0 / n : 1.0 / (double(n) * n);
    case 20:
      return 1.0 / std::pow(double(n), 1.25);
    case 21:
      return 1.0 / (double(n) * n);
    case 22:
      return odd ? 1.0 / (double(n) * n) : 1.0 / n;
    case 23:
      return 1.0 / (2.0 * n * n);
    case 24:
      return 1.0 / (double(n) * n * n);
    case 25:
      return n < 10 ? 1.0 / n : 1.0 / (double(n) * n);
    case 26:
      return n < 4 ? 1.0 / n : 1.0 / (double(n) * n);
    case 27:
      return n <= 8 ? 1.0 / n : 0.0;
    case 28:
      return n <= 4 ? 1.0 / n : 0.0;
    case 29:
      return n <= 2 ? 1.0 / n : 0.0;
  }
  return 0.0;
}

double taper(int n) {
  const double c = std::cos((n - 1) * M_PI / 512.0);
  return c * c;
}

TEST(WaveformBands, LayoutAndLimits) {
  struct Case {
    int note, band;
  };
  for (const Case c : {Case{0, 0},
                       {41, 0},
                       {42, 1},
                       {44, 1},
                       {45, 2},
                       {110, 23},
                       {111, 24},
                       {113, 24},
                       {127, 24},
                       {-5, 0},
                       {500, 24}})
    EXPECT_EQ(WaveformSet::bandOfNote(c.note), c.band) << "note " << c.note;
  EXPECT_EQ(WaveformSet::bandNote(0), 41);
  EXPECT_EQ(WaveformSet::bandNote(24), 113);
  EXPECT_NEAR(WaveformSet::bandFrequency(0), 87.307, 0.001);
  EXPECT_NEAR(WaveformSet::bandFrequency(24), 5587.65, 0.01);
  EXPECT_EQ(WaveformSet::harmonicLimit(0, 44100.0f), 239);
  EXPECT_EQ(WaveformSet::harmonicLimit(24, 44100.0f), 3);
  EXPECT_EQ(WaveformSet::harmonicLimit(24, 22050.0f), 1);
  EXPECT_EQ(WaveformSet::harmonicLimit(0, INFINITY), WaveformSet::kHarmonicCount);
  EXPECT_EQ(WaveformSet::harmonicLimit(0, NAN), 0);
}

// Every band of every waveform, measured: no harmonic at or above the band's limit (so none
// reaches 0.475 x rate at the highest note the band serves), and none above Nyquist.
class WaveformBandLimit : public ::testing::TestWithParam<float> {};

TEST_P(WaveformBandLimit, NoPartialAboveTheLimitInAnyBand) {
  const float rate = GetParam();
  const auto set = oscillatorSet(rate);
  for (int band = 0; band < kBands; ++band) {
    const int limit = WaveformSet::harmonicLimit(band, rate);
    const double top = WaveformSet::bandFrequency(band);
    for (int wave = 0; wave < kWaves; ++wave) {
      const auto spectrum = wave_analysis::magnitudes(set->table(band, wave), kSize);
      double worst = 0.0;
      int worstHarmonic = 0;
      for (int k = std::max(limit, 1); k < kSize / 2; ++k) {
        if (spectrum[k] > worst) {
          worst = spectrum[k];
          worstHarmonic = k;
        }
      }
      EXPECT_LT(worst, 1e-5) << "band " << band << " wave " << wave << " harmonic " << worstHarmonic
                             << " at " << worstHarmonic * top << " Hz";
      EXPECT_LT((limit - 1) * top, 0.475 * rate);
      EXPECT_LT(spectrum[0], 1e-5) << "no offset in band " << band << " wave " << wave;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveformBandLimit, ::testing::Values(44100.0f, 22050.0f));

// The additive build the transform replaced, kept as its reference: one partial table per
// harmonic (a sine table read at k times the step, times the single-precision taper), added
// sample by sample into every band that keeps the harmonic, in recipe order, then rounded to
// float and peak-normalized. In float it is the former build, whose own rounding (sine table,
// products and running sums in single precision) reaches about 2.3e-6 after normalization; in
// double it is the same sum made exactly. Tables band-major like a set's.
template <typename Real>
std::vector<float> additiveReference(float rate) {
  constexpr Real kPi = std::is_same_v<Real, float> ? Real(3.14159265358979f) : Real(M_PI);
  constexpr int kHarmonics = WaveformSet::kHarmonicCount;
  std::vector<Real> partials(static_cast<size_t>(kHarmonics) * kSize);
  const Real step = Real(2) * kPi / Real(kSize);
  for (int i = 0; i < kSize; ++i) partials[kSize + i] = std::sin(step * Real(i));
  for (int k = 2; k < kHarmonics; ++k) {
    const float cosine = std::cos(static_cast<float>(k - 1) * (3.14159265358979f / 512.0f));
    const Real weight = cosine * cosine;
    for (int i = 0; i < kSize; ++i)
      partials[k * kSize + i] = partials[kSize + ((i * k) & WaveformSet::kTableMask)] * weight;
  }
  std::vector<Real> sums(static_cast<size_t>(kBands) * kWaves * kSize, Real(0));
  WaveformRecipes::forEach([&](int wave, int harmonic, float reciprocal) {
    if (harmonic >= kHarmonics) return;
    const Real amplitude = 1.0f / reciprocal;
    for (int band = 0; band < kBands && harmonic < WaveformSet::harmonicLimit(band, rate); ++band) {
      Real* table = sums.data() + (band * kWaves + wave) * kSize;
      for (int i = 0; i < kSize; ++i) table[i] += amplitude * partials[harmonic * kSize + i];
    }
  });
  std::vector<float> tables(sums.begin(), sums.end());
  for (int table = 0; table < kBands * kWaves; ++table)
    WaveformSet::normalizePeak(tables.data() + table * kSize);
  return tables;
}

// Largest difference between a set's tables and reference tables, with where it is.
struct TableDifference {
  double worst = 0.0;
  int band = 0, wave = 0, sample = 0;
};

TableDifference largestDifference(const WaveformSet& set, const std::vector<float>& reference) {
  TableDifference result;
  for (int band = 0; band < kBands; ++band) {
    for (int wave = 0; wave < kWaves; ++wave) {
      const float* built = set.table(band, wave);
      const float* expected = reference.data() + (band * kWaves + wave) * kSize;
      for (int i = 0; i < kSize; ++i) {
        const double difference = std::fabs(double(built[i]) - double(expected[i]));
        if (difference > result.worst) result = {difference, band, wave, i};
      }
    }
  }
  return result;
}

class WaveformSetAgainstAdditive : public ::testing::TestWithParam<float> {};

// Exact against the sum made in double (float rounding of the result aside), and within the
// former single-precision build's own rounding of it.
TEST_P(WaveformSetAgainstAdditive, EveryTableEqualsTheSumOfItsHarmonics) {
  const float rate = GetParam();
  WaveformSet set(rate);
  set.beginBuild();
  WaveformRecipes::addAll(set);
  set.finishBuild();
  for (const auto& [reference, bound] : {std::make_pair(additiveReference<double>(rate), 1e-7),
                                         std::make_pair(additiveReference<float>(rate), 3e-6)}) {
    const TableDifference difference = largestDifference(set, reference);
    EXPECT_LE(difference.worst, bound) << rate << " Hz band " << difference.band << " wave "
                                       << difference.wave << " sample " << difference.sample;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveformSetAgainstAdditive,
                         ::testing::Values(22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f,
                                           192000.0f));

// The build shares its distinct tables out among threads and copies the repeated ones; the
// bytes must not depend on how many threads there were, at rates where bands and waveforms
// repeat differently (at 22050 Hz whole top bands are silent, at 96000 Hz few bands repeat).
TEST(WaveformSet, TheBuildDoesNotDependOnTheThreadCount) {
  for (const float rate : {22050.0f, 44100.0f, 96000.0f}) {
    std::vector<std::unique_ptr<WaveformSet>> sets;
    for (const int threads : {1, 3, 8}) {
      sets.push_back(std::make_unique<WaveformSet>(rate));
      sets.back()->beginBuild(threads);
      WaveformRecipes::addAll(*sets.back());
      sets.back()->finishBuild();
    }
    for (size_t other = 1; other < sets.size(); ++other) {
      EXPECT_EQ(sets[other]->storedBytes(), sets[0]->storedBytes());
      for (int band = 0; band < kBands; ++band)
        for (int wave = 0; wave < kWaves; ++wave)
          ASSERT_TRUE(std::equal(sets[0]->table(band, wave), sets[0]->table(band, wave) + kSize,
                                 sets[other]->table(band, wave)))
              << rate << " Hz, set " << other << " band " << band << " wave " << wave;
    }
  }
}

// Tables made from the same harmonics are one and the same memory: Sine and SawBass8 (which keeps
// its two harmonics everywhere) in every band, and Spectra1 and Sawtooth at the top band, where
// both keep harmonics 1 and 2 with amplitudes 1 and 1/2.
TEST(WaveformSet, TablesOfTheSameHarmonicsAreStoredOnce) {
  using W = WavetableOscillator;
  const auto set = oscillatorSet(44100.0f);
  for (int band = 1; band < kBands; ++band)
    EXPECT_EQ(set->table(band, W::kSine), set->table(0, W::kSine)) << "band " << band;
  EXPECT_EQ(set->table(24, W::kSpectra1), set->table(24, W::kSawtooth));
  EXPECT_EQ(set->table(24, W::kSawBass8), set->table(0, W::kSawBass8));
  EXPECT_NE(set->table(0, W::kSpectra1), set->table(0, W::kSawtooth));
  EXPECT_NE(set->table(24, W::kVintSaw1), set->table(24, W::kSawtooth));  // 1 and 1/4
  EXPECT_LT(set->storedBytes(), int64_t{kBands} * kWaves * kSize * int64_t{sizeof(float)});
}

TEST(WaveformSet, EdgeBandsAt44100And22050) {
  const auto set = oscillatorSet(44100.0f);
  // The top band keeps the first two harmonics of a sawtooth.
  const auto saw =
      wave_analysis::sineAmplitudes(set->table(24, WavetableOscillator::kSawtooth), kSize);
  EXPECT_GT(saw[1], 0.1);
  EXPECT_GT(saw[2], 0.1);
  EXPECT_NEAR(saw[2] / saw[1], 0.5 * taper(2), 1e-5);
  EXPECT_LT(std::fabs(saw[3]), 1e-6);
  // Sine is the same in every band, and SawBass8 keeps both its harmonics in every band.
  for (int band = 1; band < kBands; ++band) {
    EXPECT_TRUE(std::equal(set->table(0, 0), set->table(0, 0) + kSize, set->table(band, 0)))
        << "band " << band;
    const auto bass =
        wave_analysis::sineAmplitudes(set->table(band, WavetableOscillator::kSawBass8), kSize);
    EXPECT_NEAR(bass[2] / bass[1], 0.5 * taper(2), 1e-5) << "band " << band;
  }
  // At 22050 Hz the top band keeps nothing: every waveform is silent there.
  const auto low = oscillatorSet(22050.0f);
  for (int wave = 0; wave < kWaves; ++wave) {
    const float* table = low->table(24, wave);
    EXPECT_TRUE(std::all_of(table, table + kSize, [](float s) { return s == 0.0f; }))
        << "wave " << wave;
  }
}

// A table is silent exactly when its band keeps none of the waveform's harmonics (the top band
// at 22050 Hz, the even-only organs in the bands that keep only the fundamental); every other
// table peaks at exactly +1 or -1.
TEST(WaveformSet, EveryTableHasAPeakOfExactlyOne) {
  for (const float rate : {44100.0f, 22050.0f, 96000.0f}) {
    const auto set = oscillatorSet(rate);
    for (int band = 0; band < kBands; ++band) {
      const int limit = WaveformSet::harmonicLimit(band, rate);
      for (int wave = 0; wave < kWaves; ++wave) {
        bool keepsAny = false;
        for (int n = 1; n < limit; ++n) keepsAny = keepsAny || recipeAmplitude(wave, n) != 0.0;
        const float* table = set->table(band, wave);
        const auto [lo, hi] = std::minmax_element(table, table + kSize);
        EXPECT_EQ(std::max(*hi, -*lo), keepsAny ? 1.0f : 0.0f)
            << rate << " Hz band " << band << " wave " << wave;
      }
    }
  }
}

TEST(WaveformSet, NormalizationScalesByTheLargerPeak) {
  float samples[kSize] = {};
  samples[3] = 0.25f;
  samples[9] = -0.5f;
  WaveformSet::normalizePeak(samples);
  EXPECT_EQ(samples[9], -1.0f);
  EXPECT_EQ(samples[3], 0.5f);
  float silent[kSize] = {};
  WaveformSet::normalizePeak(silent);
  EXPECT_TRUE(std::all_of(silent, silent + kSize, [](float s) { return s == 0.0f; }));
}

// Band 0 at 96 kHz keeps every harmonic up to 255, so its spectrum shows each recipe whole:
// every harmonic's signed amplitude must be the recipe's times the taper, up to one scale.
TEST(WaveformSet, RecipesGiveTheirHarmonicsAndSigns) {
  const auto set = oscillatorSet(96000.0f);
  ASSERT_GE(WaveformSet::harmonicLimit(0, 96000.0f), 256);
  for (int wave = 0; wave < kWaves; ++wave) {
    const auto measured = wave_analysis::sineAmplitudes(set->table(0, wave), kSize);
    int strongest = 1;
    for (int n = 2; n < 256; ++n)
      if (std::fabs(recipeAmplitude(wave, n) * taper(n)) >
          std::fabs(recipeAmplitude(wave, strongest) * taper(strongest)))
        strongest = n;
    const double scale =
        measured[strongest] / (recipeAmplitude(wave, strongest) * taper(strongest));
    for (int n = 1; n < 256; ++n) {
      const double expected = recipeAmplitude(wave, n) * taper(n) * scale;
      EXPECT_NEAR(measured[n], expected, 2e-6 + 1e-4 * std::fabs(expected))
          << "wave " << wave << " harmonic " << n;
    }
    for (int n = 256; n < kSize / 2; ++n) ASSERT_LT(std::fabs(measured[n]), 1e-5);
  }
}

TEST(WaveformSet, AddPartialOutsideABuildOrRangeDoesNothing) {
  WaveformSet set(44100.0f);
  set.addPartial(0, 1, 1.0f, false);  // no build running
  set.beginBuild();
  set.addPartial(0, 256, 1.0f, false);
  set.addPartial(0, 0, 1.0f, false);
  set.addPartial(99, 1, 2.0f, true);  // clamped to waveform 29, amplitude 1/2
  set.finishBuild();
  EXPECT_TRUE(
      std::all_of(set.table(0, 0), set.table(0, 0) + kSize, [](float s) { return s == 0.0f; }));
  const auto last = wave_analysis::sineAmplitudes(set.table(0, 29), kSize);
  EXPECT_NEAR(last[1], 1.0, 1e-6);
  // At or below 10000 Hz nothing is built.
  WaveformSet slow(8000.0f);
  slow.beginBuild();
  slow.addPartial(0, 1, 1.0f, false);
  slow.finishBuild();
  EXPECT_FALSE(slow.isBuilding());
  EXPECT_EQ(*std::max_element(slow.table(0, 0), slow.table(0, 0) + kSize), 0.0f);
}

TEST(WaveformStore, SharesOneSetPerRateAndFreesItWithTheLastUser) {
  const auto first = oscillatorSet(32000.0f);
  const int64_t builds = WaveformStore::buildCount();
  const auto second = oscillatorSet(32000.0f);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(WaveformStore::buildCount(), builds);
  auto other = oscillatorSet(32001.0f);
  EXPECT_NE(other.get(), first.get());
  EXPECT_EQ(other->sampleRate(), 32001.0f);
  EXPECT_EQ(WaveformStore::buildCount(), builds + 1);
  std::weak_ptr<const WaveformSet> watch = other;
  other.reset();
  EXPECT_TRUE(watch.expired());
  oscillatorSet(32001.0f);
  EXPECT_EQ(WaveformStore::buildCount(), builds + 2);
}

}  // namespace
