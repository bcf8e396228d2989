// Playing a MIDI file through the test instrument: every note starts on the frame its time in
// the tempo map gives, whatever the block size; the host position follows the song; channels
// reach the instances they are routed to.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/lib/SongRenderer.h"

namespace {

using hosttest::MidiBuilder;

constexpr double kRate = 48000.0;

// Note-ons at ticks (480 per quarter) around a tempo change from 120 to 100 BPM at tick 960,
// each released 10 ticks later. Expected frames worked out by hand: 120 BPM = 24000 frames per
// quarter, 100 BPM = 28800.
struct Onset {
  uint32_t tick;
  int64_t frame;
};
const Onset kOnsets[] = {{0, 0},       {20, 1000},    {480, 24000},
                         {960, 48000}, {1200, 62400}, {1441, 76860}};

MidiFile tempoChangeSong() {
  MidiBuilder song(1, 2, 480);
  song.track().tempo(0, 500000).tempo(960, 600000).endOfTrack();
  song.track();
  uint32_t now = 0;
  for (const Onset& onset : kOnsets) {
    song.event(onset.tick - now, {0x90, 69, 127}).event(10, {0x80, 69, 0});
    now = onset.tick + 10;
  }
  song.endOfTrack();
  MidiFile file;
  EXPECT_TRUE(file.parse(song.bytes())) << file.error();
  return file;
}

struct Rendered {
  std::vector<float> left;
  int channels = 0;
  std::string tempoDisplay;
  std::string positionDisplay;
  std::string eventDisplay;
};

Rendered render(const MidiFile& song, int blockSize, double tail) {
  VstPlugin plugin;
  EXPECT_TRUE(plugin.load(hosttest::testSynthPath())) << plugin.error();
  plugin.open();
  plugin.setSampleRate(static_cast<float>(kRate));
  plugin.setBlockSize(blockSize);
  plugin.prepareBuffers(blockSize);
  plugin.resume();
  SongRenderer renderer(song, kRate, blockSize, tail);
  renderer.addInstance(&plugin);
  Rendered result;
  result.channels = renderer.outputChannels();
  int64_t lastDone = 0;
  EXPECT_TRUE(renderer.run(
      [&](const float* frames, size_t count) {
        for (size_t i = 0; i < count; ++i)
          result.left.push_back(frames[i * static_cast<size_t>(result.channels)]);
        return true;
      },
      [&](int64_t done, int64_t total) {
        EXPECT_GT(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
      }));
  EXPECT_EQ(static_cast<int64_t>(result.left.size()), renderer.totalFrames());
  EXPECT_EQ(lastDone, renderer.totalFrames());
  result.tempoDisplay = plugin.parameterDisplay(2);
  result.positionDisplay = plugin.parameterDisplay(3);
  result.eventDisplay = plugin.parameterDisplay(4);
  return result;
}

// Frames where a silent stretch ends: the sine is 0 on its first frame, so a note that starts
// at frame f shows as the first non-zero sample at f + 1.
std::vector<int64_t> onsets(const std::vector<float>& samples) {
  std::vector<int64_t> found;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i] != 0.0f && samples[i - 1] == 0.0f) found.push_back(static_cast<int64_t>(i) - 1);
  return found;
}

TEST(SongRenderer, NotesStartOnTheirFramesForAnyBlockSize) {
  MidiFile song = tempoChangeSong();
  std::vector<int64_t> expected;
  for (const Onset& onset : kOnsets) expected.push_back(onset.frame);
  for (int block : {1, 64, 500, 512, 4096}) {
    SCOPED_TRACE(block);
    Rendered result = render(song, block, 0.1);
    EXPECT_EQ(result.channels, 2);
    EXPECT_EQ(onsets(result.left), expected);
    EXPECT_EQ(result.eventDisplay, "12");
  }
}

TEST(SongRenderer, LengthIsTheSongPlusTheTail) {
  MidiFile song = tempoChangeSong();
  SongRenderer renderer(song, kRate, 512, 1.5);
  EXPECT_EQ(renderer.totalFrames(), renderer.frameAt(song.lengthSeconds()) + 1 + 72000);
  EXPECT_EQ(renderer.frameAt(song.events().back().seconds),
            76860 + 10 * 28800 / 480);  // the last note-off
}

// The host position of the last block: its first frame, in quarter notes and at the tempo in
// force there.
TEST(SongRenderer, HostTimeFollowsTheTempoMap) {
  MidiFile song = tempoChangeSong();
  const int block = 1000;
  Rendered result = render(song, block, 0.5);
  int64_t lastBlockStart = (static_cast<int64_t>(result.left.size()) - 1) / block * block;
  double quarters = 2.0 + (lastBlockStart - 48000) / 28800.0;
  char expected[32];
  snprintf(expected, sizeof(expected), "%.3f", quarters);
  EXPECT_EQ(result.positionDisplay, expected);
  EXPECT_EQ(result.tempoDisplay, "100.000");
}

TEST(SongRenderer, ChannelMasksRouteEventsToInstances) {
  MidiBuilder builder(0, 1, 480);
  builder.track()
      .event(0, {0x90, 60, 100})
      .event(0, {0x91, 62, 100})
      .event(0, {0x92, 64, 100})
      .event(480, {0x80, 60, 0})
      .event(0, {0x81, 62, 0})
      .event(0, {0x82, 64, 0})
      .endOfTrack();
  MidiFile song;
  ASSERT_TRUE(song.parse(builder.bytes()));
  VstPlugin low, high;
  for (VstPlugin* plugin : {&low, &high}) {
    ASSERT_TRUE(plugin->load(hosttest::testSynthPath()));
    plugin->open();
    plugin->setSampleRate(static_cast<float>(kRate));
    plugin->prepareBuffers(256);
    plugin->resume();
  }
  SongRenderer renderer(song, kRate, 256, 0.0);
  renderer.addInstance(&low, 0x0001);
  renderer.addInstance(&high, 0x0006);
  ASSERT_TRUE(renderer.run([](const float*, size_t) { return true; }));
  EXPECT_EQ(low.parameterDisplay(4), "2");
  EXPECT_EQ(high.parameterDisplay(4), "4");
  EXPECT_EQ(renderer.eventsSent(), 6);
  EXPECT_GT(renderer.peak(), 0.2f);  // three notes summed
}

TEST(SongRenderer, RefusesSongsOfImpossibleLength) {
  MidiBuilder builder(0, 1, 1);
  builder.track().tempo(0, 0xffffff);  // a quarter note of 16.7 s, one tick per quarter
  for (int i = 0; i < 4; ++i) builder.event(0x0fffffff, {0x90, 60, 100});
  builder.endOfTrack();
  MidiFile song;
  ASSERT_TRUE(song.parse(builder.bytes()));
  SongRenderer renderer(song, kRate, 512, 2.0);
  EXPECT_LT(renderer.totalFrames(), 0);
  bool called = false;
  EXPECT_FALSE(renderer.run([&](const float*, size_t) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_NE(renderer.error().find("too long"), std::string::npos);
}

}  // namespace
