// The two host threads at once, on the real synthesizer driven through the binary interface: an
// audio thread renders 24 voices whose notes start, end and are stolen all the time, while the
// user-interface thread sets host parameters as fast as it can (every visible entry, the
// modulation routes, tuning and pitch-bend range; the wave tables re-mix on each oscillator
// entry). Built with ThreadSanitizer this is the race test; in any build the output must stay
// finite and bounded.
//
// The manual clock turns the parameter lock's 1 ms waiting steps (and those of a block waiting
// for its fade) into yields: a write still waits for the lock as long as its bound allows and
// goes ahead without it when the audio thread holds it throughout, but the writer makes
// thousands of writes a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "host/lib/VstEventList.h"
#include "platform/ManualClock.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr auto kRenderTime = std::chrono::milliseconds(1250);
constexpr auto kPolyphonyRenderTime = std::chrono::milliseconds(400);
// Far above anything 24 voices at full level, drive and resonance give (a few units), far below
// what a filter or an oscillator that runs away produces.
constexpr float kOutputBound = 64.0f;

// Host entries of instrument 0.
constexpr int32_t kAmpSustainEntry = 19;
constexpr int32_t kAmpFadeEntry = 21;
constexpr int32_t kLfo2MonoEntry = 34;
constexpr int32_t kVoicesEntry = 52;
// Beyond the 60 visible ones, the hidden entries that change the sound: "Glo Tune", the
// routing switches and the sources and destinations of the four evaluated routes, and the
// pitch-bend range.
constexpr int32_t kHiddenSoundEntries[] = {67, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 94};

std::vector<int32_t> soundEntries() {
  std::vector<int32_t> entries;
  for (int32_t entry = 0; entry < OrbexPlugin::kVisibleParamCount; ++entry)
    entries.push_back(entry);
  entries.insert(entries.end(), std::begin(kHiddenSoundEntries), std::end(kHiddenSoundEntries));
  return entries;
}

struct RenderReport {
  int64_t blocks = 0;
  int64_t notesStarted = 0;
  int32_t mostVoices = 0;
  float peak = 0.0f;
  int64_t nonFiniteSamples = 0;
};

// Two notes a block, the oldest keys let go once more than 16 are down, and every 16th block a
// burst of twelve more, so a full pool steals held and released voices alike. The host's
// transport plays, and its tempo changes every 64 blocks (the audio cycle then re-times every
// module). The pool is read between blocks only when no other thread frees voices (countVoices).
RenderReport renderUntil(testsupport::PluginRig& rig, std::chrono::steady_clock::time_point end,
                         bool countVoices = true) {
  RenderReport report;
  VstPlugin& plugin = rig.plugin();
  HostTime& time = rig.host().time;
  VoicePool& pool = rig.object()->voicePool();
  VstEventList events(64);
  std::deque<int> held;
  int next = 0;
  time.playing = true;
  while (std::chrono::steady_clock::now() < end) {
    if (report.blocks % 64 == 0) time.tempo = 90.0 + 10.0 * (report.blocks / 64 % 8);
    time.samplePos += kBlock;
    time.ppqPos += kBlock / time.sampleRate * time.tempo / 60.0;
    events.clear();
    const int starts = report.blocks % 16 == 15 ? 14 : 2;
    for (int n = 0; n < starts; ++n) {
      const int note = 36 + (next++ * 7) % 60;
      events.noteOn(n * 16, 0, note, 60 + note % 60);
      held.push_back(note);
      ++report.notesStarted;
    }
    for (int offset = 300; held.size() > 16; offset += 4) {
      events.noteOff(offset, 0, held.front());
      held.pop_front();
    }
    plugin.processEvents(events);
    plugin.processReplacing(kBlock);
    for (int channel = 0; channel < 2; ++channel) {
      const float* out = plugin.output(channel);
      for (int32_t i = 0; i < kBlock; ++i) {
        if (!std::isfinite(out[i]))
          ++report.nonFiniteSamples;
        else
          report.peak = std::max(report.peak, std::fabs(out[i]));
      }
    }
    if (countVoices) report.mostVoices = std::max(report.mostVoices, pool.activeCount());
    ++report.blocks;
  }
  return report;
}

// A normalized position for an entry: anywhere, except where the voices would stop filling the
// pool: "Voices" stays "all" (its reaction still runs on every pass; the next test changes
// it), the amplitude envelope's sustain keeps some level and its fade never falls to silence.
float positionFor(int32_t entry, std::mt19937& random) {
  const float lowest = entry == kAmpSustainEntry ? 0.2f : entry == kAmpFadeEntry ? 0.5f : 0.0f;
  if (entry == kVoicesEntry) return 1.0f;
  return std::uniform_real_distribution<float>(lowest, 1.0f)(random);
}

class TwoThreadStress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.start()) << rig.error();
    synth = rig.object();
    synth->random().seed(7);
    ASSERT_EQ(rig.plugin().parameterName(kAmpSustainEntry), "Amp-Env Sustain");
    ASSERT_EQ(rig.plugin().parameterName(kAmpFadeEntry), "Amp-Env Fade");
    ASSERT_EQ(rig.plugin().parameterName(kVoicesEntry), "Voices");
    ASSERT_EQ(rig.plugin().parameterName(kLfo2MonoEntry), "LFO 1 Mono");
  }

  testsupport::ScratchConfig config;
  platform::ManualClock clock{1000};
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  OrbexPlugin* synth = nullptr;
};

TEST_F(TwoThreadStress, TwentyFourVoicesRenderWhileHostParametersChange) {
  VstPlugin& plugin = rig.plugin();
  const std::vector<int32_t> entries = soundEntries();
  std::atomic<bool> rendering{true};
  RenderReport report;
  const auto end = std::chrono::steady_clock::now() + kRenderTime;
  std::thread audio([&] {
    report = renderUntil(rig, end);
    rendering.store(false);
  });

  std::mt19937 random(11);
  int64_t writes = 0;
  for (; rendering.load(); writes += static_cast<int64_t>(entries.size()))
    for (int32_t entry : entries) plugin.setParameter(entry, positionFor(entry, random));
  audio.join();

  EXPECT_EQ(report.nonFiniteSamples, 0);
  EXPECT_LT(report.peak, kOutputBound);
  EXPECT_GT(report.peak, 0.01f) << "the voices were heard";
  EXPECT_EQ(report.mostVoices, OrbexPlugin::kVoiceCount);
  // Both threads really ran side by side: many blocks and many passes over the entries.
  EXPECT_GT(report.blocks, 20);
  EXPECT_GT(writes, int64_t{10} * static_cast<int64_t>(entries.size()));
  std::printf("[ stress   ] %lld blocks, %lld notes, peak %.3f; %lld parameter writes\n",
              static_cast<long long>(report.blocks), static_cast<long long>(report.notesStarted),
              report.peak, static_cast<long long>(writes));
}

// Program changes while 24 voices sound: each load asks the audio thread to fade the voices,
// waits for it, holds the cycle off, frees the voices and reads the records, again and again.
TEST_F(TwoThreadStress, ProgramChangesWhileVoicesSound) {
  VstPlugin& plugin = rig.plugin();
  const std::vector<uint8_t> first = plugin.getChunk(true);
  plugin.setParameter(kAmpSustainEntry, 0.3f);
  const std::vector<uint8_t> second = plugin.getChunk(true);
  std::atomic<bool> rendering{true};
  RenderReport report;
  const auto end = std::chrono::steady_clock::now() + kPolyphonyRenderTime;
  std::thread audio([&] {
    report = renderUntil(rig, end, false);  // the loads free voices between blocks
    rendering.store(false);
  });
  int64_t loads = 0, refused = 0;
  for (; rendering.load(); ++loads) {
    const std::vector<uint8_t>& chunk = loads % 2 ? second : first;
    if (plugin.setChunk(chunk, true) != static_cast<VstIntPtr>(chunk.size())) ++refused;
  }
  audio.join();

  EXPECT_EQ(report.nonFiniteSamples, 0);
  EXPECT_LT(report.peak, kOutputBound);
  EXPECT_EQ(refused, 0);
  EXPECT_GT(loads, 10);
  EXPECT_GT(report.blocks, 20);
  EXPECT_FALSE(synth->isBlocked());
}

// "Voices" jumping between "mono", "2" and "all" and "LFO 1 Mono" switching while keys overlap,
// so the mono key table, legato returns, trimming and the shared LFO phase are all in use when
// the other thread changes them. Once every key is up again, every voice must end.
TEST_F(TwoThreadStress, PolyphonyAndMonoLfoChangesWhileKeysOverlap) {
  VstPlugin& plugin = rig.plugin();
  plugin.processReplacing(kBlock);
  std::atomic<bool> rendering{true};
  int64_t blocks = 0, nonFinite = 0;
  std::thread audio([&] {
    VstEventList events(8);
    const auto end = std::chrono::steady_clock::now() + kPolyphonyRenderTime;
    for (int key = 0; std::chrono::steady_clock::now() < end; ++key, ++blocks) {
      events.clear();
      events.noteOn(key % 5 * 50, 0, 48 + key % 24, 100);
      if (key >= 2) events.noteOff(400, 0, 48 + (key - 2) % 24);  // two keys down at a time
      plugin.processEvents(events);
      plugin.processReplacing(kBlock);
      for (int32_t i = 0; i < kBlock; ++i)
        if (!std::isfinite(plugin.output(0)[i])) ++nonFinite;
    }
    events.clear();
    for (int note = 48; note < 72; ++note) events.noteOff(0, 0, note);
    plugin.processEvents(events);
    rendering.store(false);
  });
  const float voicesPositions[] = {0.0f, 1.0f / 12.0f, 1.0f};
  int64_t writes = 0;
  for (int i = 0; rendering.load(); ++i, writes += 2) {
    plugin.setParameter(kVoicesEntry, voicesPositions[i % 3]);
    plugin.setParameter(kLfo2MonoEntry, i % 2 ? 1.0f : 0.0f);
  }
  audio.join();

  plugin.setParameter(kVoicesEntry, 1.0f);
  for (int block = 0; block < 20; ++block) plugin.processReplacing(kBlock);
  EXPECT_EQ(nonFinite, 0);
  EXPECT_EQ(synth->voicePool().activeCount(), 0) << "a voice outlived its key";
  EXPECT_GT(blocks, 20);
  EXPECT_GT(writes, 100);
}

}  // namespace
