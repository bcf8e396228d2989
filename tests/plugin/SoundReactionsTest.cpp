// The plug-in's reactions to synth-global host parameters, driven through setParameter: the
// filter type from "Filter Type", the polyphony from "Voices", and the shared phase of a mono
// LFO, which follows the host's song position through the plug-in's songPosition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kFilterTypeEntry = 10;
constexpr int32_t kLfo1FrequencyEntry = 31;
constexpr int32_t kLfo1MonoEntry = 34;
constexpr int32_t kLfo1SyncEntry = 37;
constexpr int32_t kVoicesEntry = 52;

// The host's position for a list value of lo..hi.
float listPosition(int32_t value, int32_t lo, int32_t hi) {
  return static_cast<float>(value - lo) / static_cast<float>(hi - lo);
}

double rms(const std::vector<float>& samples, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(samples.size() - from));
}

class SoundReactions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.start()) << rig.error();
    plugin = rig.object();
  }
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  OrbexPlugin* plugin = nullptr;
};

TEST_F(SoundReactions, FilterTypeItemsSelectTheVoiceFilterType) {
  const int32_t expected[] = {VoiceFilter::kLp12, VoiceFilter::kLp24, VoiceFilter::kBp12,
                              VoiceFilter::kHp12};
  for (int32_t item = 0; item < 4; ++item) {
    rig.plugin().setParameter(kFilterTypeEntry, listPosition(item, 0, 3));
    ASSERT_EQ(plugin->synGloIns().value(0, SynGloIns::kFilterType), item);
    EXPECT_EQ(plugin->orbexVoice(0).filter().value(0, VoiceFilter::kType), expected[item]) << item;
  }
}

// Notes that sound when the type changes take the new type: after the change their level is
// that of notes played with the new type from their start, not that of the old type. Of the
// three notes, two play in voices other than voice 0, whose filter holds the shared table.
TEST_F(SoundReactions, AFilterTypeChangeReachesASoundingVoice) {
  const auto tailLevel = [](int32_t firstItem, int32_t secondItem) {
    testsupport::PluginRig local{testsupport::RigOptions::inProcess()};
    EXPECT_TRUE(local.start());
    local.object()->orbexVoice(0).filter().setValue(0, VoiceFilter::kCutoff, 300);
    local.plugin().setParameter(kFilterTypeEntry, listPosition(firstItem, 0, 3));
    for (int32_t note : {72, 84, 96}) local.noteOn(0, note, 100);
    local.render(8192);
    local.plugin().setParameter(kFilterTypeEntry, listPosition(secondItem, 0, 3));
    local.render(2048);
    return rms(local.render(8192).left, 0);
  };
  const double lowPass = tailLevel(0, 0), highPass = tailLevel(3, 3), changed = tailLevel(0, 3);
  ASSERT_GT(std::fabs(highPass - lowPass), 0.3 * std::max(lowPass, highPass))
      << lowPass << " " << highPass;
  EXPECT_NEAR(changed, highPass, 0.1 * std::fabs(highPass - lowPass)) << lowPass;
}

TEST_F(SoundReactions, VoicesSetsTheInstrumentsPolyphony) {
  const struct { int32_t value, polyphony; } cases[] = {{1, 1}, {2, 2}, {7, 7}, {12, 12}, {13, 24}};
  for (const auto& c : cases) {
    rig.plugin().setParameter(kVoicesEntry, listPosition(c.value, 1, 13));
    ASSERT_EQ(plugin->synGloIns().value(0, SynGloIns::kVoices), c.value);
    EXPECT_EQ(plugin->orbexInstrument().polyphony(), c.polyphony) << c.value;
  }
}

// The plug-in's answer from the host's time record: bar length and position in samples, and
// whether the transport plays.
TEST_F(SoundReactions, SongPositionFollowsTheHostsTimeRecord) {
  const struct {
    const char* what;
    bool available;
    double tempo;
    VstInt32 offered;
    bool playing;
    bool answer;
    int32_t bar, position;
  } cases[] = {
      {"playing at 120", true, 120.0, kVstTempoValid | kVstPpqPosValid, true, true, 88200, 471000},
      {"playing at 90", true, 90.0, kVstTempoValid | kVstPpqPosValid, true, true, 117600, 471000},
      {"stopped", true, 120.0, kVstTempoValid | kVstPpqPosValid, false, false, 88200, 471000},
      {"no record", false, 120.0, kVstTempoValid | kVstPpqPosValid, true, false, 88200, 0},
      {"tempo 0", true, 0.0, kVstTempoValid | kVstPpqPosValid, true, false, 88200, 0},
      {"no position flag", true, 120.0, kVstTempoValid, true, false, 88200, 0},
      {"no tempo flag", true, 120.0, kVstPpqPosValid, true, false, 88200, 0},
  };
  for (const auto& c : cases) {
    HostTime& time = rig.host().time;
    time.available = c.available;
    time.tempo = c.tempo;
    time.offeredFlags = c.offered;
    time.playing = c.playing;
    time.samplePos = 471000.7;
    int32_t bar = -1, position = -1;
    EXPECT_EQ(plugin->songPosition(bar, position), c.answer) << c.what;
    EXPECT_EQ(bar, c.bar) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
  }
}

// "LFO 1 Mono" with "LFO 1 Sync" at one cycle per bar: a note-on while the host plays moves the
// shared phase to the position within the bar; with the transport stopped it runs on from the
// switch's reset.
TEST_F(SoundReactions, AMonoLfosSharedPhaseFollowsTheSongPosition) {
  constexpr int32_t kBlock = 512;
  constexpr double kWithinBar = 30000.0;
  for (const bool playing : {true, false}) {
    testsupport::PluginRig local{testsupport::RigOptions::inProcess()};
    ASSERT_TRUE(local.start());
    HostTime& time = local.host().time;
    time.tempo = 120.0;
    time.playing = playing;
    time.samplePos = 5 * 88200 + kWithinBar;
    local.render(kBlock);  // the host tempo reaches the modules
    local.plugin().setParameter(kLfo1SyncEntry, listPosition(1, -13, 26));  // " 1/1 "
    local.plugin().setParameter(kLfo1MonoEntry, 1.0f);
    OrbexInstrument& instrument = local.object()->orbexInstrument();
    ASSERT_EQ(instrument.sharedLfoPhase(0), 0.0);  // the switch restarts the phase

    local.render(kBlock);
    local.noteOn(0, 60, 100);
    local.render(kBlock);
    const double perSample = 1.0 / 88200;
    const double expected = playing ? (kWithinBar + kBlock) * perSample : 2 * kBlock * perSample;
    EXPECT_NEAR(instrument.sharedLfoPhase(0), expected, 1e-6) << playing;
  }
}

// A new "LFO 1 Frequency" changes the shared increment of a mono LFO and keeps its phase;
// switching mono off stops the shared phase.
TEST_F(SoundReactions, AMonoLfosSharedPhaseRunsAtVoiceZerosRate) {
  constexpr int32_t kBlock = 512;
  OrbexInstrument& instrument = plugin->orbexInstrument();
  const Lfo& lfo = plugin->orbexVoice(0).lfo(0);
  rig.plugin().setParameter(kLfo1MonoEntry, 1.0f);
  for (const float frequency : {0.2f, 0.7f}) {
    rig.plugin().setParameter(kLfo1FrequencyEntry, frequency);
    const double perSample = lfo.phaseIncrement(0) * 0.125;
    const double before = instrument.sharedLfoPhase(0);
    ASSERT_GT(perSample * kBlock, 1e-4);
    ASSERT_LT(before + perSample * kBlock, 1.0);
    rig.render(kBlock);
    EXPECT_NEAR(instrument.sharedLfoPhase(0) - before, kBlock * perSample, 1e-9) << frequency;
  }
  rig.plugin().setParameter(kLfo1MonoEntry, 0.0f);
  rig.render(kBlock);
  EXPECT_EQ(instrument.sharedLfoPhase(0), 0.0);
}

}  // namespace
