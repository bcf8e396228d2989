// The wavetable oscillator module: its parameters, the mix of its two waveforms at their ranges
// and weights, the note map and band lookup, sample-rate changes, and whole-table publication.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/WaveAnalysis.h"
#include "engine/oscillators/WavetableOscillator.h"

namespace {

constexpr int kSize = WaveSource::kTableSize;
using W = WavetableOscillator;

// Two oscillator modules of one plug-in sharing their parameter table kind.
struct WavetablePair : ::testing::Test {
  ParamTable* tableCell = nullptr;
  W first;  // creates (and deletes) the table, so it outlives the second
  W second;

  void SetUp() override {
    first.buildTable(&tableCell, 1);
    second.buildTable(&tableCell, 1);
    first.setSampleRate(44100.0f);
    second.setSampleRate(44100.0f);
    first.attach(true);
    second.attach(false);
  }
  void set(W& osc, int32_t wave1, int32_t range1, int32_t wave2, int32_t range2, int32_t balance) {
    osc.setValue(0, W::kWave1, wave1);
    osc.setValue(0, W::kRange1, range1);
    osc.setValue(0, W::kWave2, wave2);
    osc.setValue(0, W::kRange2, range2);
    osc.setValue(0, W::kBalance, balance);
  }
  const float* waveform(const W& osc, int band, int wave) {
    return osc.waveforms()->table(band, wave);
  }
  const float* mixed(const W& osc, int band) { return osc.mixedTables().publishedBand(band); }
};

TEST_F(WavetablePair, ParameterTable) {
  EXPECT_EQ(first.typeTag(), 0x544D3031u);
  EXPECT_EQ(tableCell->paramCount(), W::kParamCount);
  struct Row {
    int index;
    const char* name;
    int32_t value;
  };
  for (const Row& row : {Row{W::kVersion, "Version", 300},
                         {W::kWave1, "Wave 1", 2},
                         {W::kRange1, "Range 1", 0},
                         {W::kWave2, "Wave 2", 3},
                         {W::kRange2, "Range 2", 0},
                         {W::kBalance, "Balance", 50}}) {
    EXPECT_STREQ(first.namePtr(0, row.index), row.name);
    EXPECT_EQ(first.value(0, row.index), row.value) << row.name;
  }
  char item[16];
  tableCell->at(0, W::kWave1).itemText(item, sizeof item);
  EXPECT_STREQ(item, "Sawtooth");
  struct Footage {
    int32_t range;
    const char* text;
  };
  for (const Footage& f :
       {Footage{-2, "32\""}, {-1, "16\""}, {0, " 8\""}, {1, " 4\""}, {2, " 2\""}}) {
    first.setValue(0, W::kRange1, f.range);
    tableCell->at(0, W::kRange1).itemText(item, sizeof item);
    EXPECT_STREQ(item, f.text);
  }
  first.setText(0, W::kWave2, "SawBass8");
  EXPECT_EQ(first.value(0, W::kWave2), W::kSawBass8);
}

TEST_F(WavetablePair, BothInstancesShareTheWaveformsOfTheirRate) {
  ASSERT_NE(first.waveforms(), nullptr);
  EXPECT_EQ(first.waveforms(), second.waveforms());
  EXPECT_EQ(first.tableSampleRate(), 44100.0f);
  EXPECT_TRUE(first.buildsWaveforms());
  EXPECT_FALSE(second.buildsWaveforms());
}

TEST_F(WavetablePair, EqualRangesMixTheWeightedAverage) {
  struct Case {
    int32_t balance;
    float weight2;
  };
  for (const Case c : {Case{50, 0.5f}, {0, 0.0f}, {100, 1.0f}, {25, 0.25f}}) {
    set(first, W::kSawtooth, 0, W::kSquare1, 0, c.balance);
    for (int band = 0; band < WaveSource::kBandCount; ++band) {
      const float* saw = waveform(first, band, W::kSawtooth);
      const float* square = waveform(first, band, W::kSquare1);
      const float* mix = mixed(first, band);
      for (int i = 0; i < kSize; ++i)
        ASSERT_FLOAT_EQ(mix[i], (1.0f - c.weight2) * saw[i] + c.weight2 * square[i])
            << "balance " << c.balance << " band " << band << " sample " << i;
    }
  }
}

// 8 feet and 4 feet with two sines: one cycle of the first plus two of the second.
TEST_F(WavetablePair, AnOctaveApartGivesTwoCyclesOfTheUpperWave) {
  set(first, W::kSine, 0, W::kSine, 1, 50);
  for (int band = 0; band < WaveSource::kBandCount; ++band) {
    const auto amplitudes = wave_analysis::sineAmplitudes(mixed(first, band), kSize);
    EXPECT_NEAR(amplitudes[1], 0.5, 1e-5) << "band " << band;
    EXPECT_NEAR(amplitudes[2], 0.5, 1e-5) << "band " << band;
    EXPECT_NEAR(amplitudes[3], 0.0, 1e-5);
  }
  const float* table = nullptr;
  float factor = 0.0f;
  ASSERT_TRUE(first.tableFor(0, 60, &table, &factor));
  EXPECT_EQ(factor, 1.0f);
}

// "Range 1" at 2 feet and "Range 2" at 32 feet: "Wave 2" is the lower wave, the octave factor is
// 1/4, and "Wave 1" sounds 16 times per cycle from the band four octaves higher.
TEST_F(WavetablePair, TheLowerRangeIsTheBaseOfTheMix) {
  set(first, W::kSawtooth, 2, W::kTriangle, -2, 25);
  for (int band = 0; band < WaveSource::kBandCount; ++band) {
    const float* upper = waveform(first, std::min(band + 16, 24), W::kSawtooth);
    const float* lower = waveform(first, band, W::kTriangle);
    const float* mix = mixed(first, band);
    for (int i = 0; i < kSize; ++i)
      ASSERT_FLOAT_EQ(mix[i], 0.75f * upper[(i * 16) % kSize] + 0.25f * lower[i])
          << "band " << band << " sample " << i;
  }
  int32_t band = -1;
  float factor = 0.0f;
  ASSERT_TRUE(first.bandFor(0, 60, &band, &factor));
  EXPECT_EQ(factor, 0.25f);
  EXPECT_EQ(band, WaveSource::noteBand(36));
  // Only this instance's tables changed.
  EXPECT_NE(std::memcmp(mixed(first, 0), mixed(second, 0), kSize * sizeof(float)), 0);
}

TEST_F(WavetablePair, NoteMapAndLookup) {
  EXPECT_EQ(WaveSource::noteBand(42), WaveSource::noteBand(43));
  EXPECT_EQ(WaveSource::noteBand(42), WaveSource::noteBand(44));
  EXPECT_NE(WaveSource::noteBand(41), WaveSource::noteBand(42));
  EXPECT_EQ(WaveSource::noteBand(113), WaveSource::noteBand(127));
  EXPECT_EQ(WaveSource::noteBand(0), 0);
  EXPECT_EQ(WaveSource::noteBand(113), 24);
  // The lookup moves the note by the lower range and clamps it to 12..115.
  struct Case {
    int32_t range1, range2, note, lookupNote;
    float factor;
  };
  for (const Case c : {Case{0, 0, 60, 60, 1.0f},
                       {0, 1, 60, 60, 1.0f},
                       {1, 2, 60, 72, 2.0f},
                       {2, 2, 100, 115, 4.0f},
                       {-1, 0, 60, 48, 0.5f},
                       {-2, -2, 20, 12, 0.25f},
                       {0, 0, 127, 115, 1.0f}}) {
    set(first, W::kSawtooth, c.range1, W::kSawtooth, c.range2, 50);
    int32_t band = -1;
    float factor = 0.0f;
    ASSERT_TRUE(first.bandFor(0, c.note, &band, &factor));
    EXPECT_EQ(band, WaveSource::noteBand(c.lookupNote))
        << c.range1 << " " << c.range2 << " " << c.note;
    EXPECT_EQ(factor, c.factor);
    const float* table = nullptr;
    ASSERT_TRUE(first.tableFor(0, c.note, &table, nullptr));
    EXPECT_EQ(table, mixed(first, band));
  }
}

TEST(WavetableOscillator, NothingBeforeAttach) {
  ParamTable* cell = nullptr;
  W osc;
  osc.buildTable(&cell, 1);
  osc.setSampleRate(48000.0f);  // not attached: no tables yet
  EXPECT_EQ(osc.waveforms(), nullptr);
  const float* table = reinterpret_cast<const float*>(&osc);
  float factor = 3.0f;
  EXPECT_FALSE(osc.tableFor(0, 60, &table, &factor));
  EXPECT_EQ(table, reinterpret_cast<const float*>(&osc));
  EXPECT_EQ(factor, 3.0f);
  osc.setValue(0, W::kWave1, W::kSine);
  EXPECT_EQ(osc.mixedTables().publishCount(), 0);
  EXPECT_EQ(*std::max_element(osc.mixedTables().publishedBand(0),
                              osc.mixedTables().publishedBand(0) + kSize),
            0.0f);
}

TEST(WavetableOscillator, AttachWithoutAUsableRateTakes44100) {
  ParamTable* cell = nullptr;
  W osc;
  osc.buildTable(&cell, 1);
  osc.attach(true);
  EXPECT_EQ(osc.getSampleRate(), 44100.0f);
  EXPECT_EQ(osc.tableSampleRate(), 44100.0f);
  // attach mixes the default sound (Sawtooth and Square1 at equal weight) at once.
  const float* saw = osc.waveforms()->table(0, W::kSawtooth);
  const float* square = osc.waveforms()->table(0, W::kSquare1);
  EXPECT_FLOAT_EQ(osc.mixedTables().publishedBand(0)[100], 0.5f * saw[100] + 0.5f * square[100]);
}

// A rate change gives each instance the tables of its new rate and re-mixes it: at 22050 Hz the
// top band is silent.
TEST_F(WavetablePair, SampleRateChangeRebuildsAndRemixesEachInstance) {
  first.setSampleRate(22050.0f);
  second.setSampleRate(22050.0f);
  for (const W* osc : {&first, &second}) {
    EXPECT_EQ(osc->tableSampleRate(), 22050.0f);
    EXPECT_EQ(osc->waveforms()->sampleRate(), 22050.0f);
    const float* top = osc->mixedTables().publishedBand(24);
    EXPECT_TRUE(std::all_of(top, top + kSize, [](float s) { return s == 0.0f; }));
    const float* bottom = osc->mixedTables().publishedBand(0);
    EXPECT_GT(*std::max_element(bottom, bottom + kSize), 0.1f);
  }
  EXPECT_EQ(first.waveforms(), second.waveforms());
  // Rates at or below 10000 Hz keep the tables in use.
  const WaveformSet* before = first.waveforms();
  first.setSampleRate(8000.0f);
  EXPECT_EQ(first.waveforms(), before);
}

// A voice that leases the tables hears one whole mix for its whole render: while another thread
// cycles the mix through three sounds thousands of times, every leased table is entirely one of
// them and stays so while the lease is held.
TEST_F(WavetablePair, AReaderNeverSeesAHalfWrittenMix) {
  constexpr int32_t kBalances[] = {0, 50, 100};
  float sounds[3][kSize];
  for (int s = 0; s < 3; ++s) {
    set(first, W::kSine, 0, W::kSquare1, 0, kBalances[s]);
    std::copy(mixed(first, 3), mixed(first, 3) + kSize, sounds[s]);
  }
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 3000; ++i) first.setValue(0, W::kBalance, kBalances[i % 3]);
    done.store(true);
  });
  int leases = 0;
  int torn = 0;
  while (!done.load() || leases < 100) {
    MixedTables::Lease lease(first.mixedTables());
    const float* table = lease.band(3);
    const float* expected = sounds[0];
    for (const auto& sound : sounds)
      if (sound[256] == table[256]) expected = sound;
    // Held while the writer publishes three more mixes: the leased content must not change.
    const int64_t until = first.mixedTables().publishCount() + 3;
    while (!done.load() && first.mixedTables().publishCount() < until) std::this_thread::yield();
    if (!std::equal(table, table + kSize, expected)) ++torn;
    ++leases;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "in " << leases << " leases";
}

// Requests from several threads at once all land, and the last one wins.
TEST_F(WavetablePair, ConcurrentMixRequestsEndWithTheLatest) {
  std::thread a([&] {
    for (int i = 0; i < 500; ++i) first.mixTables(0, W::kSine, 0, 1.0f, W::kSquare1, 0);
  });
  std::thread b([&] {
    for (int i = 0; i < 500; ++i) first.mixTables(0, W::kSquare1, 0, 1.0f, W::kSine, 0);
  });
  a.join();
  b.join();
  first.mixTables(0, W::kTriangle, 0, 1.0f, W::kSine, 0);
  EXPECT_TRUE(
      std::equal(mixed(first, 5), mixed(first, 5) + kSize, waveform(first, 5, W::kTriangle)));
}

}  // namespace
