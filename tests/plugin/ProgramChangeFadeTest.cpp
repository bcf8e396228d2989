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

TEST(ProgramChangeFade, TheLargestStepAtAProgramChangeStaysNearTheNormalOne) {
  testsupport::ScratchConfig config;
  Instance other;  // the program changed to
  programtest::shapeSound(other.object(), 3);
  const std::vector<uint8_t> program = other.programChunk();

  Instance playing;
  OrbexPlugin& plugin = playing.object();
  plugin.wavetable(0).setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSine);
  plugin.wavetable(0).setValue(0, WavetableOscillator::kBalance, 0);
  plugin.synGloIns().setValue(0, SynGloIns::kOscBalance, 0);
  plugin.orbexVoice(0).filter().setNormalized(0, VoiceFilter::kCutoff, 1.0f);
  plugin.refreshInstrument(0);  // the chorus keeps its settings: its delayed copy must fade too
  playing.rig.noteOn(0, 69, 127);

  // The host's audio thread renders blocks of 256 frames without pause, as an offline export.
  std::vector<float> out;
  out.reserve(44100 * 4);
  std::atomic<size_t> rendered{0};
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop.load()) {
      const testsupport::Rendered block = playing.rig.render(256);
      out.insert(out.end(), block.left.begin(), block.left.end());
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

}  // namespace
