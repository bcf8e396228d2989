// A program change while a note sounds: the block that loads it frees the voices only after the
// audio thread has faded them out, so the output never jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "ProgramFixture.h"

namespace {

using programtest::Instance;

float largestStep(const std::vector<float>& samples, size_t from, size_t to) {
  float largest = 0.0f;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
    largest = std::max(largest, std::fabs(samples[i] - samples[i - 1]));
  return largest;
}

// A sine held at full velocity (the chorus keeps its settings: its delayed copy must not jump
// either), and the program chunk of another sound to change to.
class ProgramChangeFade : public ::testing::Test {
 protected:
  void SetUp() override {
    programtest::shapeSound(other.object(), 3);
    program = other.programChunk();
    OrbexPlugin& plugin = playing.object();
    plugin.wavetable(0).setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSine);
    plugin.wavetable(0).setValue(0, WavetableOscillator::kBalance, 0);
    plugin.synGloIns().setValue(0, SynGloIns::kOscBalance, 0);
    plugin.orbexVoice(0).filter().setNormalized(0, VoiceFilter::kCutoff, 1.0f);
    plugin.refreshInstrument(0);
    playing.rig.noteOn(0, 69, 127);
  }
  void renderInto(std::vector<float>& out, int32_t frames) {
    const testsupport::Rendered part = playing.rig.render(frames);
    out.insert(out.end(), part.left.begin(), part.left.end());
  }

  testsupport::ScratchConfig config;
  Instance other, playing;
  std::vector<uint8_t> program;
};

TEST_F(ProgramChangeFade, TheLargestStepAtAProgramChangeStaysNearTheNormalOne) {
  // The host's audio thread renders blocks of 256 frames without pause, as an offline export.
  std::vector<float> out;
  out.reserve(44100 * 4);
  std::atomic<size_t> rendered{0};
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop.load()) {
      renderInto(out, 256);
      rendered.store(out.size());
    }
  });
  while (rendered.load() < 22050) std::this_thread::yield();
  const size_t changeAsked = rendered.load();
  const VstIntPtr taken = playing.vst().setChunk(program, true);
  const size_t changeDone = rendered.load();
  while (rendered.load() < changeDone + 11025) std::this_thread::yield();
  stop.store(true);
  audio.join();

  ASSERT_EQ(taken, static_cast<VstIntPtr>(program.size()));
  ASSERT_TRUE(testsupport::allFinite(out));
  const float normal = largestStep(out, 4410, changeAsked - 256);
  ASSERT_GT(normal, 0.001f);
  const float atChange = largestStep(out, changeAsked - 256, out.size());
  EXPECT_LT(atChange, 1.5f * normal) << "normal " << normal << ", at the change " << atChange;
  EXPECT_TRUE(testsupport::silent(std::vector<float>(out.end() - 2048, out.end())))
      << "the voices are gone after the change";
}

// A host (or orbex-render) that runs idle, and with it a program change that came through MIDI,
// on its audio thread between two cycles: no cycle can fade the voices first, so the voices'
// sum falls from where it stood instead of jumping. (The program changed to keeps the chorus
// settings: the chorus still reads the old sound from its delay line, and a new wet level would
// apply to it at once.)
TEST_F(ProgramChangeFade, AChangeBetweenTwoCyclesOfItsOwnThreadDoesNotJumpEither) {
  Instance sameChorus;
  sameChorus.object().wavetable(0).setValue(0, WavetableOscillator::kWave1,
                                            WavetableOscillator::kSawtooth);
  sameChorus.object().orbexVoice(0).filter().setValue(0, VoiceFilter::kType, VoiceFilter::kLp24);
  sameChorus.object().refreshInstrument(0);
  const std::vector<uint8_t> program = sameChorus.programChunk();
  std::vector<float> out;
  for (int32_t block = 0; block < 86; ++block) renderInto(out, 256);
  const size_t change = out.size();
  ASSERT_EQ(playing.vst().setChunk(program, true), static_cast<VstIntPtr>(program.size()));
  for (int32_t block = 0; block < 40; ++block) renderInto(out, 256);

  ASSERT_TRUE(testsupport::allFinite(out));
  const float normal = largestStep(out, 4410, change);
  ASSERT_GT(normal, 0.001f);
  const float atChange = largestStep(out, change - 256, out.size());
  EXPECT_LT(atChange, 1.5f * normal) << "normal " << normal << ", at the change " << atChange;
  EXPECT_TRUE(testsupport::silent(std::vector<float>(out.end() - 2048, out.end())));
}

}  // namespace
