// Output clearing, readiness, output configuration, instrument routing and host time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TestPlugin.h"
#include "platform/ManualClock.h"
#include "plugin/AntiDenormal.h"
#include "plugin/AudioBlockFreeingVoices.h"
#include "support/AntiDenormalRun.h"
#include "support/Measure.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::FakeInstrument;
using plugintest::Hosted;
using plugintest::productSetup;
using plugintest::TestPlugin;

// Host-side output buffers, prefilled so untouched samples show.
struct Outputs {
  Outputs(int count, int frames, float fill = 0.5f)
      : buffers(count, std::vector<float>(frames, fill)) {
    for (auto& buffer : buffers) pointers.push_back(buffer.data());
  }
  float** get() { return pointers.data(); }
  std::vector<std::vector<float>> buffers;
  std::vector<float*> pointers;
};

class AudioCycle : public ::testing::Test {
 protected:
  // Opened at 44.1 kHz and resumed; the first cycle configures the outputs.
  void start(const PluginSetup& setup = productSetup(), bool withInstrument = true) {
    hosted.make(setup, withInstrument);
    hosted->setSampleRate(44100.0f);
    hosted->resume();
  }
  testsupport::ScratchConfig config;
  Hosted<> hosted;
};

TEST_F(AudioCycle, BeforeAnyResumeConnectedOutputsHoldOnlyThePattern) {
  hosted.host.disconnectedOutputs = {1};
  hosted.make(productSetup());
  hosted->open();
  Outputs out(2, 1300);
  hosted->processReplacing(nullptr, out.get(), 1300);

  // Runs of 512 from the buffer's start: values 0..511, 0..511, 0..275.
  const float* left = out.buffers[0].data();
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left, 512));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left + 512, 512));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(left + 1024, 276));
  EXPECT_EQ(left[0], -1e-7f);
  EXPECT_EQ(left[1], 1e-7f);
  EXPECT_EQ(left[1024], -1e-7f);
  for (float sample : out.buffers[1]) ASSERT_EQ(sample, 0.5f);  // disconnected: untouched
  EXPECT_EQ(hosted->instrumentFake.blocks.load(), 0);
}

TEST_F(AudioCycle, TheAccumulatingCallAddsAndClearsNothing) {
  start();
  Outputs out(2, 64, 1.0f);
  hosted->process(nullptr, out.get(), 64);
  for (auto& buffer : out.buffers)
    for (float sample : buffer) ASSERT_EQ(sample, 1.0f + FakeInstrument::kLevel);
}

TEST_F(AudioCycle, ReadinessNeedsRateUnblockedConfiguredOutputsAndInstruments) {
  hosted.make(productSetup());
  hosted->open();
  Outputs out(2, 32);
  struct Case {
    float rate;
    bool renders;
  };
  const Case rates[] = {{1000.0f, false}, {999.0f, false}, {1000.01f, true}, {22050.0f, true}};
  for (const Case& c : rates) {
    hosted->setSampleRate(c.rate);
    const int before = hosted->instrumentFake.blocks.load();
    hosted->processReplacing(nullptr, out.get(), 32);
    EXPECT_EQ(hosted->instrumentFake.blocks.load() - before, c.renders ? 1 : 0) << c.rate;
    EXPECT_EQ(hosted->isReady(), c.renders) << c.rate;
  }
  EXPECT_TRUE(hosted->outputsConfigured());  // by the first cycle, even an unready one

  const int before = hosted->instrumentFake.blocks.load();
  {
    AudioBlockFreeingVoices block(*hosted.plugin, 0);
    hosted->processReplacing(nullptr, out.get(), 32);
    EXPECT_EQ(hosted->instrumentFake.blocks.load(), before);
  }
  hosted->processReplacing(nullptr, out.get(), 32);
  EXPECT_EQ(hosted->instrumentFake.blocks.load(), before + 1);
}

TEST_F(AudioCycle, WithoutAnInstrumentNothingRenders) {
  start(productSetup(), false);
  Outputs out(2, 32);
  hosted->processReplacing(nullptr, out.get(), 32);
  EXPECT_FALSE(hosted->isReady());
  EXPECT_TRUE(testsupport::isAntiDenormalRun(out.buffers[0].data(), 32));
}

TEST_F(AudioCycle, RenderedFramesAreCounted) {
  start();
  Outputs out(2, 700);
  hosted->processReplacing(nullptr, out.get(), 700);
  hosted->processReplacing(nullptr, out.get(), 0);
  hosted->processReplacing(nullptr, out.get(), 300);
  EXPECT_EQ(hosted->sampleCounter(), 1000);
}

// ---- Output configuration at the first cycle ----

struct OutputCase {
  const char* host;
  int32_t stereo, mono;  // counts before the first cycle
  std::set<VstInt32> disconnected;
  int32_t instrumentOutput;  // the instrument's Output setting before
  int32_t wantStereo, wantMono, wantOutput;
  bool notified;  // message 76 posted
};

class OutputConfiguration : public AudioCycle, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputConfiguration, FitsTheCountsToTheConnectedPinsOfKnownHosts) {
  const OutputCase& c = GetParam();
  PluginSetup setup = productSetup();
  setup.outputSelectorCount = 2;  // room for two pairs and two mono outputs
  hosted.host.productString = c.host;
  hosted.host.disconnectedOutputs = c.disconnected;
  hosted.make(setup);
  hosted->setSampleRate(44100.0f);
  hosted->setOutputCounts(c.stereo, c.mono);
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kOutput, c.instrumentOutput);

  Outputs out(2, 16);
  hosted->processReplacing(nullptr, out.get(), 16);
  EXPECT_TRUE(hosted->outputsConfigured());
  EXPECT_EQ(hosted->stereoOutputs(), c.wantStereo);
  EXPECT_EQ(hosted->monoOutputs(), c.wantMono);
  EXPECT_EQ(hosted->outputTotal(), 2 * c.wantStereo + c.wantMono);
  EXPECT_EQ(hosted->instrumentSettings().value(0, InstrumentSettings::kOutput), c.wantOutput);
  if (c.notified) {
    EXPECT_EQ(hosted->globalSettings().value(0, GlobalSettings::kStereoOuts), c.wantStereo);
    EXPECT_EQ(hosted->globalSettings().value(0, GlobalSettings::kMonoOuts), c.wantMono);
    PluginMessage message;
    ASSERT_TRUE(hosted->idleQueue().pop(message));
    EXPECT_EQ(message.code, PluginMessage::kParameterChanged);
    EXPECT_EQ(message.instrument, 0);
    EXPECT_EQ(message.value, GlobalSettings::kStereoOuts);
    EXPECT_EQ(message.module, &hosted->globalSettings());
    // The host hears of the new names on the idle side, never from the audio cycle.
    EXPECT_EQ(hosted.host.requestCount(audioMasterUpdateDisplay), 0);
    ASSERT_TRUE(hosted->idleQueue().pop(message));
    EXPECT_EQ(message.code, PluginMessage::kUpdateDisplay);
    ASSERT_TRUE(hosted->postIdle(message));
    hosted->idle();
    EXPECT_EQ(hosted.host.requestCount(audioMasterUpdateDisplay), 1);
  } else {
    EXPECT_TRUE(hosted->idleQueue().empty());
  }

  // Configured once: a later change of the pins changes nothing.
  hosted.host.disconnectedOutputs.clear();
  hosted->processReplacing(nullptr, out.get(), 16);
  EXPECT_EQ(hosted->stereoOutputs(), c.wantStereo);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, OutputConfiguration,
    ::testing::Values(
        // An unknown host keeps the counts, whatever it reports.
        OutputCase{"orbex-render", 1, 0, {1}, 0, 1, 0, 0, false},
        // Output 1 missing: no stereo pair is left, and the total below 2 brings one back.
        OutputCase{"Live 5.0", 1, 0, {1}, 0, 1, 0, 0, true},
        OutputCase{"Live 5.0", 1, 0, {}, 0, 1, 0, 0, true},
        // Pair 1 lacks output 3: one pair; the mono outputs start at 2, the second is 3.
        OutputCase{"Cakewalk", 2, 2, {3}, 1, 1, 1, 1, true},
        // Output 5 missing: the second mono output goes.
        OutputCase{"Cakewalk", 2, 2, {5}, 1, 2, 1, 1, true},
        // Output 1 missing: no pair and one mono output, raised to one pair.
        OutputCase{"Logic", 2, 2, {1}, 1, 1, 1, 1, true},
        // Nothing connected: one pair; an Output of 1 no longer exists and becomes 0.
        OutputCase{"Logic", 2, 2, {0, 1, 2, 3}, 1, 1, 0, 0, true}));

// The host is asked which pins are connected once per output configuration, not per block; a
// new configuration asks again and clears what the host now reports connected.
TEST_F(AudioCycle, PinsAreAskedOncePerOutputConfiguration) {
  hosted.host.productString = "Live 5.0";
  start();
  Outputs out(2, 16);
  hosted->processReplacing(nullptr, out.get(), 16);
  hosted->processReplacing(nullptr, out.get(), 16);  // the fitted configuration's own answers
  const int asked = hosted.host.requestCount(audioMasterPinConnected);
  EXPECT_GT(asked, 0);
  for (int block = 0; block < 20; ++block) hosted->processReplacing(nullptr, out.get(), 16);
  EXPECT_EQ(hosted.host.requestCount(audioMasterPinConnected), asked) << "no asking per block";

  hosted.host.disconnectedOutputs = {1};
  Outputs kept(2, 16);
  hosted->processReplacing(nullptr, kept.get(), 16);
  for (float sample : kept.buffers[1])  // cleared, then the instrument's sound
    ASSERT_NEAR(sample, FakeInstrument::kLevel, 1e-6f) << "the answers hold until a new one";

  hosted->setOutputCounts(1, 0);
  Outputs fresh(2, 16);
  hosted->processReplacing(nullptr, fresh.get(), 16);
  EXPECT_EQ(hosted.host.requestCount(audioMasterPinConnected), asked + 2) << "both pins, once";
  for (float sample : fresh.buffers[1]) ASSERT_EQ(sample, 0.5f + FakeInstrument::kLevel);
}

// ---- Where the instruments render ----

TEST_F(AudioCycle, AnInstrumentRendersIntoThePairOrMonoOutputItsSettingNames) {
  PluginSetup setup = productSetup();
  setup.outputSelectorCount = 3;
  start(setup);
  hosted->setNumOutputs(4);
  hosted->setOutputCounts(1, 2);  // outputs 0/1 a pair, 2 and 3 mono

  struct Case {
    int32_t output;
    std::set<int> written;
  };
  const Case cases[] = {{0, {0, 1}}, {1, {2}}, {2, {3}}};
  for (const Case& c : cases) {
    hosted->instrumentSettings().setValue(0, InstrumentSettings::kOutput, c.output);
    Outputs out(4, 40);
    hosted->processReplacing(nullptr, out.get(), 40);
    for (int o = 0; o < 4; ++o) {
      const float expected =
          AntiDenormal::buffer()[7] + (c.written.count(o) ? FakeInstrument::kLevel : 0.0f);
      EXPECT_FLOAT_EQ(out.buffers[o][7], expected) << "Output " << c.output << " host " << o;
    }
  }
}

TEST_F(AudioCycle, AnOutputBeyondTheHostsBuffersIsNotWritten) {
  PluginSetup setup = productSetup();
  setup.outputSelectorCount = 3;
  start(setup);
  hosted->setOutputCounts(1, 2);
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kOutput, 2);  // host output 3
  Outputs out(2, 40);
  hosted->processReplacing(nullptr, out.get(), 40);
  EXPECT_TRUE(testsupport::isAntiDenormalRun(out.buffers[0].data(), 40));
  EXPECT_TRUE(testsupport::isAntiDenormalRun(out.buffers[1].data(), 40));
}

// ---- Host tempo ----

TEST_F(AudioCycle, ATempoChangeReachesEveryModuleOnce) {
  hosted.host.time.tempo = 120.0;
  start();
  Outputs out(2, 32);
  hosted->processReplacing(nullptr, out.get(), 32);
  hosted->processReplacing(nullptr, out.get(), 32);
  EXPECT_EQ(hosted->tempos, (std::vector<float>{120.0f}));
  EXPECT_EQ(hosted.host.lastTimeFilter() & (kVstTempoValid | kVstTransportPlaying),
            kVstTempoValid | kVstTransportPlaying);

  hosted.host.time.tempo = 140.0;
  hosted->processReplacing(nullptr, out.get(), 32);
  EXPECT_EQ(hosted->tempos, (std::vector<float>{120.0f, 140.0f}));
  EXPECT_EQ(hosted->globalSettings().getTempo(), 140.0f);
  EXPECT_EQ(hosted->lastTempo(), 140.0);

  // A record without a valid tempo, or no record at all, changes nothing.
  hosted.host.time.tempo = 90.0;
  hosted.host.time.offeredFlags = kVstPpqPosValid;
  hosted->processReplacing(nullptr, out.get(), 32);
  hosted.host.time.offeredFlags = kVstTempoValid;
  hosted.host.time.available = false;
  hosted->processReplacing(nullptr, out.get(), 32);
  EXPECT_EQ(hosted->tempos.size(), 2u);
}

}  // namespace
