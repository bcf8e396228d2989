// Songs far denser than any real one, rendered by orbex-render through the built Orbex.so:
// thousands of events in one block must neither leave notes hanging nor go silently missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FactoryLibrarySupport.h"
#include "engine/voice/InstrumentEngine.h"
#include "host/lib/SongRenderer.h"
#include "support/Measure.h"
#include "support/ScratchConfig.h"

namespace {

// orbex-render never hands a block more events than the instrument's queue takes in one.
static_assert(SongRenderer::kMaxEventsPerCall <= InstrumentEngine::kNoteOnLimit,
              "a part of a block fits the event queue without a refused note-on");

struct TimedEvent {
  uint32_t tick;
  uint8_t status, data1, data2;
};

// A format 0 file at 120 BPM, 480 ticks per quarter (a tick is about 46 frames at 44.1 kHz),
// with the events in the order given (ticks never decreasing).
std::vector<uint8_t> songOf(const std::vector<TimedEvent>& events) {
  std::vector<uint8_t> track;
  uint32_t now = 0;
  for (const TimedEvent& e : events) {
    uint32_t delta = e.tick - now;
    uint8_t groups[5];
    int count = 0;
    do {
      groups[count++] = delta & 0x7f;
      delta >>= 7;
    } while (delta);
    for (int i = count - 1; i >= 0; --i) track.push_back(groups[i] | (i > 0 ? 0x80 : 0));
    track.insert(track.end(), {e.status, e.data1, e.data2});
    now = e.tick;
  }
  track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                               0,   0,   1,   0x01, 0xe0, 'M', 'T', 'r', 'k'};
  const uint32_t length = static_cast<uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    file.push_back(static_cast<uint8_t>(length >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// Note-ons of `count` notes across all 16 channels, at `tick`.
void addNoteOns(std::vector<TimedEvent>& events, int count, uint32_t tick) {
  for (int i = 0; i < count; ++i)
    events.push_back({tick, static_cast<uint8_t>(0x90 | (i % 16)),
                      static_cast<uint8_t>(24 + (i / 16) % 96), 100});
}

struct DenseRender {
  factorytest::ProcessResult result;
  factorytest::WavData wav;
};

DenseRender render(const std::string& name, const std::vector<TimedEvent>& events) {
  const std::string song = factorytest::scratchFolder() + "/" + name + ".mid";
  const std::string out = factorytest::scratchFolder() + "/" + name + ".wav";
  factorytest::writeBytes(song, songOf(events));
  DenseRender rendered;
  rendered.result = factorytest::runProgram(factorytest::renderPath(),
                                            {"--block", "512", "--tail", "3", song, out});
  rendered.wav = factorytest::readWav(out);
  return rendered;
}

// The last half second of the left channel.
std::vector<float> tail(const factorytest::WavData& wav) {
  std::vector<float> left;
  const size_t frames = wav.samples.size() / static_cast<size_t>(std::max(wav.channels, 1));
  for (size_t i = frames - static_cast<size_t>(wav.rate / 2); i < frames; ++i)
    left.push_back(wav.samples[i * static_cast<size_t>(wav.channels)]);
  return left;
}

class DenseSong : public ::testing::Test {
 protected:
  testsupport::ScratchConfig config;
};

// 3000 notes struck at once and released two ticks later, all inside the first block: the
// block reaches the plug-in in parts, every note-off arrives and the tail is silent.
TEST_F(DenseSong, ThousandsOfEventsInOneBlockLeaveNoNoteHanging) {
  std::vector<TimedEvent> events;
  addNoteOns(events, 3000, 0);
  for (size_t i = 0, ons = events.size(); i < ons; ++i)
    events.push_back(
        {2, static_cast<uint8_t>(0x80 | (events[i].status & 0x0f)), events[i].data1, 0});
  const DenseRender dense = render("dense", events);
  ASSERT_EQ(dense.result.status, 0) << dense.result.err;
  EXPECT_TRUE(dense.result.err.empty()) << dense.result.err;
  ASSERT_GT(dense.wav.rate, 0);
  EXPECT_GT(testsupport::peak(dense.wav.samples), 0.01f) << "the notes sounded";
  EXPECT_TRUE(testsupport::silent(tail(dense.wav)));
}

// More events on one sample frame than any block may carry: note-ons are refused there (and
// said so on standard error, in one line), the all-notes-off messages behind them are not.
TEST_F(DenseSong, ARefusalAtOneFrameKeepsTheReleasesAndIsReported) {
  constexpr int kOns = 4500;
  std::vector<TimedEvent> events;
  addNoteOns(events, kOns, 0);
  for (uint8_t channel = 0; channel < 16; ++channel)
    events.push_back({0, static_cast<uint8_t>(0xb0 | channel), 123, 0});
  const DenseRender dense = render("refused", events);
  ASSERT_EQ(dense.result.status, 0) << dense.result.err;
  const size_t refused = kOns + 16 - SongRenderer::kMaxEventsPerCall;
  EXPECT_EQ(dense.result.err, "orbex-render: " + std::to_string(refused) +
                                  " MIDI events refused (note-ons first): more than " +
                                  std::to_string(SongRenderer::kMaxEventsPerCall) +
                                  " at one frame\n");
  ASSERT_GT(dense.wav.rate, 0);
  EXPECT_TRUE(testsupport::silent(tail(dense.wav)));
}

}  // namespace
