// The two host threads at once, on the real synthesizer: an audio thread renders 24 voices whose
// notes start, end and are stolen all the time, while the user-interface thread writes every
// visible host parameter as fast as it can (the wave tables re-mix on each oscillator entry).
// Built with ThreadSanitizer this is the race test; in any build the output must stay finite
// and bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <thread>

#include "host/lib/VstEventList.h"
#include "plugin/OrbexPlugin.h"
#include "stress/HostParameterPath.h"
#include "stress/ShortWaitClock.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using stresstest::HostEntry;
using stresstest::HostParameterPath;
using stresstest::kVisibleEntries;

constexpr int32_t kBlock = 512;
constexpr auto kRenderTime = std::chrono::milliseconds(1250);
constexpr auto kPolyphonyRenderTime = std::chrono::milliseconds(400);
// Far above anything 24 voices at full level, drive and resonance give (a few units), far below
// what a filter or an oscillator that runs away produces.
constexpr float kOutputBound = 64.0f;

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
// module).
RenderReport renderUntil(testsupport::PluginRig& rig, std::chrono::steady_clock::time_point end) {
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
    report.mostVoices = std::max(report.mostVoices, pool.activeCount());
    ++report.blocks;
  }
  return report;
}

// A normalized position for an entry: anywhere, except that "Voices" stays at "12" or "all" so
// the pool keeps filling to 24 while polyphony changes still trim and steal.
float positionFor(const HostEntry& entry, std::mt19937& random) {
  static const HostEntry* const voices = stresstest::findEntry("Voices");
  std::uniform_real_distribution<float> anywhere(0.0f, 1.0f);
  std::uniform_real_distribution<float> manyVoices(0.92f, 1.0f);
  return &entry == voices ? manyVoices(random) : anywhere(random);
}

TEST(TwoThreadStress, TwentyFourVoicesRenderWhileEveryHostParameterChanges) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start()) << rig.error();
  OrbexPlugin& synth = *rig.object();
  synth.random().seed(7);
  stresstest::ShortWaitClock lockClock;
  HostParameterPath path(synth, lockClock);

  std::atomic<bool> rendering{true};
  RenderReport report;
  const auto end = std::chrono::steady_clock::now() + kRenderTime;
  std::thread audio([&] {
    report = renderUntil(rig, end);
    rendering.store(false);
  });

  std::mt19937 random(11);
  while (rendering.load())
    for (const HostEntry& entry : kVisibleEntries) path.write(entry, positionFor(entry, random));
  audio.join();

  EXPECT_EQ(report.nonFiniteSamples, 0);
  EXPECT_LT(report.peak, kOutputBound);
  EXPECT_GT(report.peak, 0.01f) << "the voices were heard";
  EXPECT_EQ(report.mostVoices, OrbexPlugin::kVoiceCount);
  // Both threads really ran side by side: many blocks and many passes over the table.
  EXPECT_GT(report.blocks, 50);
  EXPECT_GT(path.writes(), int64_t{10} * stresstest::kVisibleEntryCount);
  std::printf("[ stress   ] %lld blocks, %lld notes, peak %.3f; %lld writes, %lld under the lock\n",
              static_cast<long long>(report.blocks), static_cast<long long>(report.notesStarted),
              report.peak, static_cast<long long>(path.writes()),
              static_cast<long long>(path.lockedWrites()));
}

// "Voices" jumping between "mono", "2" and "all" and "LFO 1 Mono" switching while keys overlap,
// so the mono key table, legato returns, trimming and the shared LFO phase are all in use when
// the other thread changes them. Once every key is up again, every voice must end.
TEST(TwoThreadStress, PolyphonyAndMonoLfoChangesWhileKeysOverlap) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start()) << rig.error();
  OrbexPlugin& synth = *rig.object();
  stresstest::ShortWaitClock lockClock;
  HostParameterPath path(synth, lockClock);
  const HostEntry& voices = *stresstest::findEntry("Voices");
  const HostEntry& monoLfo = *stresstest::findEntry("LFO 1 Mono");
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
  for (int i = 0; rendering.load(); ++i) {
    path.write(voices, voicesPositions[i % 3]);
    path.write(monoLfo, i % 2 ? 1.0f : 0.0f);
  }
  audio.join();

  path.write(voices, 1.0f);
  for (int block = 0; block < 20; ++block) plugin.processReplacing(kBlock);
  EXPECT_EQ(nonFinite, 0);
  EXPECT_EQ(synth.voicePool().activeCount(), 0) << "a voice outlived its key";
  EXPECT_GT(blocks, 20);
  EXPECT_GT(path.writes(), 100);
}

}  // namespace
