// Voice stealing in the product: a chord larger than the voice pool keeps its newest notes, and
// which voices are stolen does not depend on the wall clock, so offline renders repeat exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProgramFixture.h"
#include "platform/ManualClock.h"

namespace {

using programtest::Instance;

constexpr int32_t kChordNotes = 30;  // on 24 voices
constexpr int32_t kFirstNote = 48;   // semitones up from here
constexpr double kRate = 44100.0;

double noteHz(int32_t note) {
  return 440.0 * std::exp2((note - 69) / 12.0);
}

// Pure sines through an open filter and no chorus, so each note is one spectral line.
void sineSound(OrbexPlugin& plugin) {
  plugin.wavetable(0).setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSine);
  plugin.wavetable(0).setValue(0, WavetableOscillator::kBalance, 0);
  plugin.synGloIns().setValue(0, SynGloIns::kOscBalance, 0);
  plugin.orbexVoice(0).filter().setNormalized(0, VoiceFilter::kCutoff, 1.0f);
  plugin.orbexInstrument().chorus().setNormalized(0, Chorus::kWet, 0.0f);
  plugin.refreshInstrument(0);
}

// The chord struck one note per 64-frame block, the wall clock moving `msPerBlock` between the
// blocks (an offline render runs many blocks within one millisecond, or not), then held.
std::vector<float> playChord(platform::ManualClock& clock, uint32_t msPerBlock) {
  Instance instance;
  sineSound(instance.object());
  instance.object().random().seed(11);
  std::vector<float> out;
  for (int32_t k = 0; k < kChordNotes; ++k) {
    instance.rig.noteOn(0, kFirstNote + k, 100);
    const testsupport::Rendered part = instance.rig.render(64);
    out.insert(out.end(), part.left.begin(), part.left.end());
    clock.advance(msPerBlock);
  }
  const testsupport::Rendered held = instance.rig.render(static_cast<int32_t>(kRate));
  out.insert(out.end(), held.left.begin(), held.left.end());
  return out;
}

// Magnitude of the Hann-windowed spectrum at one frequency.
double lineLevel(const std::vector<float>& samples, double hz) {
  double re = 0.0, im = 0.0;
  const double n = static_cast<double>(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
    const double phase = 2.0 * M_PI * hz * static_cast<double>(i) / kRate;
    re += window * samples[i] * std::cos(phase);
    im += window * samples[i] * std::sin(phase);
  }
  return std::sqrt(re * re + im * im) / n;
}

TEST(VoiceStealing, AChordLargerThanThePoolSoundsItsNewestNotesAndRendersAlike) {
  testsupport::ScratchConfig config;
  platform::ManualClock clock(5000);
  const std::vector<float> frozen = playChord(clock, 0);
  const std::vector<float> moving = playChord(clock, 1);
  EXPECT_EQ(frozen, moving) << "stealing follows the instrument's samples, not the wall clock";

  const std::vector<float> steady(frozen.end() - static_cast<std::ptrdiff_t>(kRate / 2),
                                  frozen.end());
  const int32_t stolen = kChordNotes - OrbexPlugin::kVoiceCount;
  double quietestSounding = 1e9, loudestStolen = 0.0;
  for (int32_t k = 0; k < kChordNotes; ++k) {
    const double level = lineLevel(steady, noteHz(kFirstNote + k));
    if (k < stolen)
      loudestStolen = std::max(loudestStolen, level);
    else
      quietestSounding = std::min(quietestSounding, level);
  }
  EXPECT_GT(quietestSounding, 1e-3) << "the 24 newest notes sound, the last ones included";
  EXPECT_LT(loudestStolen, 0.05 * quietestSounding) << "the oldest notes were the ones stolen";
}

}  // namespace
