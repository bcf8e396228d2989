// The audio path of the real synthesizer allocates nothing with the sounds that do the most at
// note-on: modulation routes built for every note, unison copies, the 24 dB filter and the
// four-tap chorus, next to the default sound. Notes start, end and are stolen; the host's tempo
// changes (every module is re-timed on the audio thread) and a wave change re-mixes the
// oscillator tables on the audio thread, as a mapped controller does. This program's
// operator new counts the allocations of a thread while that thread has counting on.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "host/lib/VstEventList.h"
#include "plugin/OrbexPlugin.h"
#include "support/AllocationHook.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kBlock = 512;

// Single-threaded checks: under ThreadSanitizer they would only slow the race tests down.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

struct SoundCase {
  const char* name;
  bool heavy;
};

// LP24, unison "Spread", LFO 1 on the cutoff and the pitch wheel on oscillator 2 (two routes
// built at every note-on), chorus mode 1.
void makeHeavy(OrbexPlugin& synth) {
  SynGloIns& synGlo = synth.synGloIns();
  synGlo.setValue(0, SynGloIns::kFilterType, 1);
  synth.orbexVoice(0).filter().setValue(0, VoiceFilter::kType, VoiceFilter::kLp24);
  synGlo.setValue(0, SynGloIns::kSpread, 2000);
  synGlo.setValue(0, SynGloIns::kModSource, SynGloIns::kLfo1Source);
  synGlo.setValue(0, SynGloIns::kModDestination, SynGloIns::kCutoffFilter);
  synGlo.setValue(0, SynGloIns::kModAmount, 5000);
  synGlo.setValue(0, SynGloIns::kModSource + 1, SynGloIns::kPitchWheelSource);
  synGlo.setValue(0, SynGloIns::kModDestination + 1, SynGloIns::kPitchOsc2);
  synGlo.setValue(0, SynGloIns::kModAmount + 1, 2000);
  synth.orbexInstrument().chorus().setValue(0, Chorus::kMode, 1);
}

class AudioPathAllocation : public ::testing::TestWithParam<SoundCase> {};

int* kept = nullptr;  // a global, so the compiler cannot leave the allocation out

TEST(AudioPathAllocationHook, SeesAnAllocation) {
  testsupport::resetAllocationsSeen();
  testsupport::countAllocations(true);
  kept = new int(3);
  testsupport::countAllocations(false);
  EXPECT_EQ(testsupport::allocationsSeen(), 1);
  delete kept;
}

TEST_P(AudioPathAllocation, NotesStartingEndingAndStolenAllocateNothing) {
  if (kThreadSanitizer) GTEST_SKIP() << "run by the normal build";
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start()) << rig.error();
  OrbexPlugin& synth = *rig.object();
  if (GetParam().heavy) makeHeavy(synth);
  VstPlugin& plugin = rig.plugin();
  HostTime& time = rig.host().time;
  time.playing = true;
  VstEventList events(64);
  plugin.processReplacing(kBlock);  // the first cycle configures the outputs

  int allocations = 0;
  int mostVoices = 0;
  for (int block = 0; block < 48; ++block) {
    events.clear();
    for (int n = 0; n < 6; ++n) events.noteOn(n * 20, 0, 36 + (block * 6 + n) * 7 % 60, 100);
    if (block >= 4) {
      for (int n = 0; n < 5; ++n) events.noteOff(200 + n, 0, 36 + ((block - 4) * 6 + n) * 7 % 60);
    }
    events.pitchBend(300, 0, (block * 1000) % 16384);
    if (block % 8 == 7) time.tempo += 7.0;
    time.samplePos += kBlock;
    time.ppqPos += kBlock / time.sampleRate * time.tempo / 60.0;

    testsupport::resetAllocationsSeen();
    testsupport::countAllocations(true);
    if (block % 12 == 11)
      synth.wavetable(0).setValue(0, WavetableOscillator::kWave1, block % 24 == 11 ? 5 : 14);
    plugin.processEvents(events);
    plugin.processReplacing(kBlock);
    testsupport::countAllocations(false);
    allocations += testsupport::allocationsSeen();
    mostVoices = std::max(mostVoices, synth.voicePool().activeCount());
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(mostVoices, OrbexPlugin::kVoiceCount) << "the pool filled, so notes were stolen";
}

INSTANTIATE_TEST_SUITE_P(Sounds, AudioPathAllocation,
                         ::testing::Values(SoundCase{"Default", false}, SoundCase{"Heavy", true}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
