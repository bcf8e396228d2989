// The voice oscillator: its parameters, the pitch it plays through the tuning, how "Octave",
// "Semitone", "Cent", "Track" and the wavetable's ranges move it, the pitch, amplitude and
// symmetry streams, band switching, phases at note start, unison copies, and the guards that
// keep bad values from hanging or poisoning the sample loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/WaveAnalysis.h"
#include "engine/oscillators/VoiceOscillator.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "modules/TuningSource.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kStreamLength = 66;
constexpr int kChunk = VoiceOscillator::kMaxChunkSamples;
using W = WavetableOscillator;
using V = VoiceOscillator;

// Equal temperament (note 69 = 440 Hz) with a settable octave size; or a fixed answer for
// every note when `fixedHz` is set. Remembers the last note asked for.
class TestTuning : public TuningSource {
 public:
  float frequencyOfNote(float note) const override {
    lastNote = note;
    if (useFixed) return fixedHz;
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
  }
  int32_t notesPerOctave() const override { return octaveSize; }
  int32_t octaveSize = 12;
  bool useFixed = false;
  float fixedHz = 0.0f;
  mutable float lastNote = -1.0f;
};

double equalTemperament(double note) {
  return 440.0 * std::exp2((note - 69.0) / 12.0);
}

struct Draws : RandomSource {
  explicit Draws(std::vector<int32_t> v) : values(std::move(v)) {}
  int32_t random15() override { return values[next++ % values.size()]; }
  std::vector<int32_t> values;
  size_t next = 0;
};

struct OscillatorRig : ::testing::Test {
  ParamTable* waveCell = nullptr;
  ParamTable* pitchCell = nullptr;
  W wavetable;
  V osc;
  TestTuning tuning;
  float amplitude[kStreamLength];
  float pitch[kStreamLength];
  float symmetry[kStreamLength];
  float bus[kChunk];

  void SetUp() override {
    std::fill(std::begin(amplitude), std::end(amplitude), 1.0f);
    std::fill(std::begin(pitch), std::end(pitch), 0.0f);
    std::fill(std::begin(symmetry), std::end(symmetry), 1.0f);
    wavetable.buildTable(&waveCell, 1);
    wavetable.setSampleRate(kRate);
    wavetable.attach(true);
    sound(W::kSine, 0, W::kSine, 0, 0);
    osc.buildTable(&pitchCell, 1);
    osc.setTuning(&tuning);
    osc.setSampleRate(kRate);
    osc.setSources(&wavetable, amplitude, pitch, symmetry);
    osc.setInstrumentBus(0, 0, bus);
  }
  void sound(int32_t wave1, int32_t range1, int32_t wave2, int32_t range2, int32_t balance) {
    wavetable.setValue(0, W::kWave1, wave1);
    wavetable.setValue(0, W::kRange1, range1);
    wavetable.setValue(0, W::kWave2, wave2);
    wavetable.setValue(0, W::kRange2, range2);
    wavetable.setValue(0, W::kBalance, balance);
  }
  void pitchParams(int32_t octave, int32_t semitone, int32_t cent, bool track) {
    osc.setValue(0, V::kOctave, octave);
    osc.setValue(0, V::kSemitone, semitone);
    osc.setValue(0, V::kCent, cent);
    osc.setValue(0, V::kTrack, track ? 1 : 0);
  }
  void play(int32_t note, bool stolen = false) { osc.startNote(0, NoteEvent{note, 100}, stolen); }
  // Renders in chunks; spread < 0 renders one copy.
  std::vector<float> render(int samples, float spread = -1.0f, int chunk = kChunk) {
    std::vector<float> out;
    while (samples > 0) {
      const int n = std::min(samples, chunk);
      std::fill(std::begin(bus), std::end(bus), 0.0f);
      if (spread < 0.0f)
        osc.render(n);
      else
        osc.renderSpread(n, spread);
      out.insert(out.end(), bus, bus + n);
      samples -= n;
    }
    return out;
  }
  double measuredHz(int samples = 44100) {
    return wave_analysis::zeroCrossingFrequency(render(samples), kRate);
  }
};

TEST_F(OscillatorRig, ParameterTable) {
  EXPECT_EQ(osc.typeTag(), 0x474F4432u);
  EXPECT_EQ(osc.copyCount(), 3);
  struct Row {
    int index;
    const char* name;
    int32_t value, min, max;
  };
  for (const Row& row : {Row{V::kVersion, "Version", 200, 200, 9900},
                         {V::kOnOff, "S0 On/Off", 1, 0, 1},
                         {V::kCent, "Cent", 0, -100, 100},
                         {V::kOctave, "Octave", 0, -2, 7},
                         {V::kSemitone, "Semitone", 0, -11, 11},
                         {V::kTrack, "Track", 1, 0, 1},
                         {V::kFreeRun, "FreeRun", 0, 0, 1}}) {
    EXPECT_STREQ(osc.namePtr(0, row.index), row.name);
    EXPECT_EQ(osc.value(0, row.index), row.value) << row.name;
    ParamInfo info;
    osc.info(0, row.index, info);
    EXPECT_EQ(info.min, row.min) << row.name;
    EXPECT_EQ(info.max, row.max) << row.name;
  }
  char unit[24];
  osc.unit(0, V::kCent, unit);
  EXPECT_STREQ(unit, "cent");
}

// The rendered fundamental is the tuning's frequency of the note that the parameters make.
TEST_F(OscillatorRig, FundamentalFollowsNoteAndPitchParameters) {
  struct Case {
    int32_t note, octave, semitone, cent;
    bool track;
    double expectedNote;
  };
  const Case cases[] = {
      {69, 0, 0, 0, true, 69},    {60, 0, 0, 0, true, 60},    {69, 1, 0, 0, true, 81},
      {69, -2, 0, 0, true, 45},   {69, 0, 7, 0, true, 76},    {69, 0, -11, 0, true, 58},
      {69, 0, 0, 50, true, 69.5}, {69, 0, 0, -100, true, 68}, {69, 1, -5, 25, true, 76.25},
      {81, 0, 0, 0, false, 24},   {30, 0, 0, 0, false, 24},   {81, 2, 0, 0, false, 48},
      {81, 0, 3, 0, false, 27},   {120, 7, 0, 0, true, 127},  {5, -2, -11, 0, true, 0},
  };
  for (const Case& c : cases) {
    pitchParams(c.octave, c.semitone, c.cent, c.track);
    play(c.note);
    const double expected = equalTemperament(c.expectedNote);
    EXPECT_NEAR(wave_analysis::cents(measuredHz(), expected), 0.0, 0.1)
        << "note " << c.note << " octave " << c.octave << " semitone " << c.semitone << " cent "
        << c.cent << " track " << c.track;
  }
}

TEST_F(OscillatorRig, OctaveStepsFollowTheTuningsOctaveSize) {
  tuning.octaveSize = 19;
  pitchParams(1, 2, 0, true);
  play(60);
  EXPECT_EQ(tuning.lastNote, 81.0f);
  EXPECT_EQ(osc.keyNote(), 81);
}

// The wavetable's lower range moves the oscillator by whole octaves.
TEST_F(OscillatorRig, WavetableRangesMoveByOctaves) {
  struct Case {
    int32_t range1, range2;
    double factor;
  };
  for (const Case c : {Case{1, 1, 2.0}, {-2, -2, 0.25}, {-1, 2, 0.5}, {2, 2, 4.0}, {0, 2, 1.0}}) {
    sound(W::kSine, c.range1, W::kSine, c.range2, 0);
    play(57);
    EXPECT_NEAR(wave_analysis::cents(measuredHz(), 220.0 * c.factor), 0.0, 0.1)
        << c.range1 << " " << c.range2;
  }
}

// A constant pitch stream transposes through the cubic approximation of 2^(4p), which is within
// a cent at a semitone and about 11 cents flat at four octaves; values beyond +-1 are clamped to
// four octaves.
TEST_F(OscillatorRig, PitchStreamTransposes) {
  struct Case {
    float offset;
    double semitones, toleranceCents;
  };
  for (const Case c : {Case{1.0f / 48, 1, 1},
                       {0.25f, 12, 6},
                       {-0.25f, -12, 6},
                       {0.5f, 24, 11},
                       {1.0f, 48, 11},
                       {2.0f, 48, 11},
                       {-3.0f, -48, 11}}) {
    std::fill(std::begin(pitch), std::end(pitch), c.offset);
    play(45);
    const double expected = equalTemperament(45 + c.semitones);
    EXPECT_NEAR(wave_analysis::cents(measuredHz(), expected), 0.0, c.toleranceCents)
        << "pitch " << c.offset;
  }
  std::fill(std::begin(pitch), std::end(pitch), 1.0f);
  play(45);
  EXPECT_NEAR(measuredHz() / 110.0, 15.9, 0.05);
}

// The band follows the pitch in steps of three semitones: +1/16 fetches the table of the key
// note + 3, 0.0624 stays on the key note's table.
TEST_F(OscillatorRig, BandFollowsThePitch) {
  struct Case {
    float offset;
    int32_t bandOffset;
  };
  for (const Case c : {Case{1.0f / 16, 1},
                       {0.0624f, 0},
                       {-1.0f / 16, -1},
                       {0.5f, 8},
                       {1.0f, 16},
                       {-1.0f, -16},
                       {0.0f, 0}}) {
    std::fill(std::begin(pitch), std::end(pitch), c.offset);
    play(69);
    render(64);
    EXPECT_EQ(osc.bandOffset(0), c.bandOffset) << "pitch " << c.offset;
    EXPECT_EQ(osc.band(0), WaveSource::noteBand(std::clamp(69 + 3 * c.bandOffset, 12, 115)))
        << "pitch " << c.offset;
  }
}

// Each stream entry governs the 8 samples of its control step.
TEST_F(OscillatorRig, AmplitudeStreamAppliesPerControlStep) {
  for (int step = 0; step < kStreamLength; ++step) amplitude[step] = step % 2 == 0 ? 0.0f : 0.5f;
  play(69);
  render(1000);  // past the first cycle
  const auto out = render(kChunk);
  float loudest = 0.0f;
  for (int j = 0; j < kChunk; ++j) {
    if ((j / 8) % 2 == 0)
      ASSERT_EQ(out[j], 0.0f) << "sample " << j;
    else
      loudest = std::max(loudest, std::fabs(out[j]));
  }
  EXPECT_GT(loudest, 0.3f);
  EXPECT_LE(loudest, 0.5f);
}

TEST_F(OscillatorRig, AddsIntoTheBus) {
  play(69);
  std::fill(std::begin(bus), std::end(bus), 0.0f);
  osc.render(100);
  std::vector<float> alone(bus, bus + 100);
  play(69);
  std::fill(std::begin(bus), std::end(bus), 1.0f);
  osc.render(100);
  for (int j = 0; j < 100; ++j) ASSERT_FLOAT_EQ(bus[j], 1.0f + alone[j]);
  EXPECT_EQ(bus[100], 1.0f);
}

// Symmetry moves the sine's trough (table position 768): s = 1 puts it at 3/4 of the period,
// 1.99 reads the whole table in about the first half (trough near 0.377), 0.01 in the second
// half (trough near 0.874). The pitch stays.
TEST_F(OscillatorRig, SymmetryBendsTheCycleNotThePitch) {
  tuning.useFixed = true;
  tuning.fixedHz = kRate / 1024.0f;  // one table sample per output sample
  struct Case {
    float symmetry;
    double trough;
  };
  for (const Case c : {Case{1.0f, 0.75},
                       {1.99f, 768.0 / 1.99 / 1024},
                       {0.01f, 0.8743},
                       {0.5f, (512 + (768 - 256) / 1.5) / 1024},
                       {5.0f, 768.0 / 1.99 / 1024}}) {
    std::fill(std::begin(symmetry), std::end(symmetry), c.symmetry);
    play(60);
    const auto cycle = render(1024);
    const auto trough = std::min_element(cycle.begin(), cycle.end()) - cycle.begin();
    EXPECT_NEAR(trough / 1024.0, c.trough, 2.0 / 1024) << "symmetry " << c.symmetry;
    EXPECT_NEAR(*std::min_element(cycle.begin(), cycle.end()), -1.0f, 1e-3);
  }
  tuning.useFixed = false;
  std::fill(std::begin(symmetry), std::end(symmetry), 1.6f);
  play(69);
  EXPECT_NEAR(wave_analysis::cents(measuredHz(), 440.0), 0.0, 0.1);
}

TEST_F(OscillatorRig, PhasesAtNoteStart) {
  play(69);
  render(333);
  const double running = osc.phase(0);
  EXPECT_GT(running, 0.0);
  play(72, true);  // stolen: the phases run on
  EXPECT_EQ(osc.phase(0), running);
  EXPECT_EQ(osc.keyNote(), 72);
  play(72);  // a new note with "FreeRun" off starts every copy at 0
  for (int copy = 0; copy < V::kCopyCount; ++copy) EXPECT_EQ(osc.phase(copy), 0.0);
  Draws draws({5000, 3, 32767});
  osc.setRandomSource(&draws);
  osc.setValue(0, V::kFreeRun, 1);
  play(72);
  EXPECT_EQ(osc.phase(0), 5000 & 1023);
  EXPECT_EQ(osc.phase(1), 3);
  EXPECT_EQ(osc.phase(2), 1023);
  // Without a generator the oscillator's own still gives positions within the table.
  osc.setRandomSource(nullptr);
  play(72);
  for (int copy = 0; copy < V::kCopyCount; ++copy) {
    EXPECT_GE(osc.phase(copy), 0.0);
    EXPECT_LT(osc.phase(copy), 1024.0);
  }
}

// "Spread" 50: copies at 1.055 and 0.9415 of the centre, each as loud as the centre.
TEST_F(OscillatorRig, UnisonCopiesAroundTheCentre) {
  play(69);
  const auto out = render(44100, 50.0f);
  constexpr size_t kFft = 65536;
  const auto spectrum = wave_analysis::windowedSpectrum(out, kFft);
  const auto peakNear = [&](double hz) {
    const size_t bin = static_cast<size_t>(std::lround(hz * kFft / kRate));
    double best = 0.0;
    for (size_t k = bin - 2; k <= bin + 2; ++k) best = std::max(best, spectrum[k]);
    return best;
  };
  const double centre = peakNear(440.0);
  EXPECT_NEAR(peakNear(440.0 * 1.055) / centre, 1.0, 0.1);
  EXPECT_NEAR(peakNear(440.0 * 0.9415) / centre, 1.0, 0.1);
  EXPECT_LT(peakNear(440.0 * 1.03) / centre, 0.02);
  EXPECT_LT(peakNear(440.0 * 0.97) / centre, 0.02);
  // With no spread the three copies coincide: three times one copy.
  play(69);
  const auto one = render(1500);
  play(69);
  const auto three = render(1500, 0.0f);
  for (size_t j = 0; j < one.size(); ++j) ASSERT_FLOAT_EQ(three[j], 3.0f * one[j]);
}

// A mix change is heard at the next render call, in the middle of a note.
TEST_F(OscillatorRig, ATableChangeIsHeardAtOnce) {
  tuning.useFixed = true;
  tuning.fixedHz = kRate / 64.0f;  // 64 samples per cycle: harmonics fall on exact bins
  play(60);
  const auto before = render(4096);
  sound(W::kSine, 0, W::kSquare1, 0, 100);
  const auto after = render(4096);
  const auto third = [](const std::vector<float>& signal) {
    return wave_analysis::magnitudes(signal.data(), signal.size())[3 * 64];
  };
  EXPECT_LT(third(before), 1e-4);
  EXPECT_GT(third(after), 0.1);
}

TEST(VoiceOscillator, NotReadyWithoutSourcesOrAtTooLowARate) {
  ParamTable* waveCell = nullptr;
  ParamTable* pitchCell = nullptr;
  W wavetable;
  wavetable.buildTable(&waveCell, 1);
  wavetable.attach(true);
  V osc;
  TestTuning tuning;
  float stream[kStreamLength] = {};
  float bus[kChunk] = {};
  osc.buildTable(&pitchCell, 1);
  osc.setTuning(&tuning);
  osc.setSampleRate(kRate);
  osc.setInstrumentBus(0, 0, bus);
  EXPECT_FALSE(osc.isReady());
  osc.startNote(0, NoteEvent{69, 100}, false);
  EXPECT_EQ(osc.baseIncrement(), 0.0f);
  osc.setSources(&wavetable, stream, nullptr, stream);
  EXPECT_FALSE(osc.isReady());
  osc.setSources(&wavetable, stream, stream, stream);
  EXPECT_TRUE(osc.isReady());
  osc.setSampleRate(1000.0f);
  EXPECT_FALSE(osc.isReady());
  osc.startNote(0, NoteEvent{69, 100}, false);
  EXPECT_EQ(osc.baseIncrement(), 0.0f);
  osc.render(64);
  EXPECT_TRUE(std::all_of(bus, bus + kChunk, [](float s) { return s == 0.0f; }));
  osc.setSampleRate(kRate);
  osc.startNote(0, NoteEvent{69, 100}, false);
  EXPECT_NEAR(osc.baseIncrement(), 440.0f / kRate * 1024.0f, 1e-3f);
}

// Values that cannot be played stop the phase instead of hanging the halving loop or reading
// outside the table; the output stays finite.
TEST_F(OscillatorRig, UnplayableValuesNeitherHangNorPoison) {
  const auto finiteAndInTable = [&](const std::vector<float>& out) {
    for (float s : out)
      if (!std::isfinite(s)) return false;
    for (int copy = 0; copy < V::kCopyCount; ++copy)
      if (!(osc.phase(copy) >= 0.0 && osc.phase(copy) < 1024.0)) return false;
    return true;
  };
  tuning.useFixed = true;
  for (const float hz : {INFINITY, NAN, -440.0f, 3.0e38f}) {
    tuning.fixedHz = hz;
    play(69);
    EXPECT_TRUE(finiteAndInTable(render(kChunk, 10.0f))) << hz << " Hz";
  }
  tuning.useFixed = false;
  for (const float spread : {INFINITY, -INFINITY, NAN, 1.0e6f, -1.0e6f}) {
    play(127);
    EXPECT_TRUE(finiteAndInTable(render(kChunk, spread))) << "spread " << spread;
  }
  for (const float value : {NAN, INFINITY, -INFINITY}) {
    std::fill(std::begin(pitch), std::end(pitch), value);
    std::fill(std::begin(symmetry), std::end(symmetry), value);
    play(100);
    EXPECT_TRUE(finiteAndInTable(render(kChunk))) << "streams " << value;
  }
  // Far above the table rate the increment is halved into range, not stopped.
  std::fill(std::begin(pitch), std::end(pitch), 1.0f);
  std::fill(std::begin(symmetry), std::end(symmetry), 1.0f);
  osc.setValue(0, V::kOctave, 7);
  play(127);
  const auto out = render(kChunk);
  EXPECT_TRUE(finiteAndInTable(out));
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
}

}  // namespace
