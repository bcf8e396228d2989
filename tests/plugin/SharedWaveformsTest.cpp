// Instances of the plug-in in one process share the waveform set of their rate: a second
// instance takes the first one's instead of building its own, one at another rate builds its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/oscillators/WaveformStore.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

testsupport::RigOptions inProcessAt(float sampleRate) {
  testsupport::RigOptions options = testsupport::RigOptions::inProcess();
  options.sampleRate = sampleRate;
  return options;
}

TEST(SharedWaveforms, InstancesAtOneRateShareOneSet) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig first(inProcessAt(44100.0f));
  ASSERT_TRUE(first.start()) << first.error();
  const int64_t builds = WaveformStore::buildCount();

  testsupport::PluginRig second(inProcessAt(44100.0f));
  ASSERT_TRUE(second.start()) << second.error();
  EXPECT_EQ(WaveformStore::buildCount(), builds);
  const WaveformSet* shared = first.object()->wavetable(0).waveforms();
  ASSERT_NE(shared, nullptr);
  for (const testsupport::PluginRig* rig : {&first, &second})
    for (int32_t which = 0; which < 2; ++which)
      EXPECT_EQ(rig->object()->wavetable(which).waveforms(), shared) << which;

  testsupport::PluginRig other(inProcessAt(48000.0f));
  ASSERT_TRUE(other.start()) << other.error();
  EXPECT_EQ(WaveformStore::buildCount(), builds + 1);
  EXPECT_NE(other.object()->wavetable(0).waveforms(), shared);
  EXPECT_EQ(other.object()->wavetable(0).waveforms()->sampleRate(), 48000.0f);
}

}  // namespace
