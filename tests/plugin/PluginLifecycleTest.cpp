// Construction, open, close, suspend, resume, setSampleRate and the settings store.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TestPlugin.h"
#include "platform/Clock.h"
#include "plugin/AudioBlockFreeingVoices.h"
#include "plugin/HostKind.h"
#include "settings/RegistryStore.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::Hosted;
using plugintest::productSetup;
using plugintest::TestPlugin;

// Each test calls make itself, so it can change the setup or the host first. The hosted plug-in is
// declared last and so is destroyed while the scratch configuration still exists.
class PluginLifecycle : public ::testing::Test {
 protected:
  testsupport::ScratchConfig config;
  Hosted<> hosted;
};

TEST_F(PluginLifecycle, ConstructionAnnouncesASynthWithChunksAndNoInputs) {
  hosted.make(productSetup());
  AEffect* effect = hosted->getAeffect();
  EXPECT_EQ(effect->flags & (effFlagsProgramChunks | effFlagsCanReplacing | effFlagsIsSynth),
            effFlagsProgramChunks | effFlagsCanReplacing | effFlagsIsSynth);
  EXPECT_EQ(effect->flags & (effFlagsHasVu | effFlagsHasClip), 0);
  EXPECT_EQ(effect->numInputs, 0);
  EXPECT_EQ(effect->numPrograms, 128);
  EXPECT_EQ(effect->numParams, 60);
  EXPECT_EQ(hosted->loadingCounter(), 0);
  EXPECT_FALSE(hosted->isOpen());
  EXPECT_EQ(hosted->dummy().kind(), ParamKind::OnOff);
  EXPECT_STREQ(hosted->dummy().name(), "Dummy");
}

// The flags stay zero although the setup is valid: a missing callback affects what is announced,
// not whether the setup is accepted.
TEST_F(PluginLifecycle, WithoutAHostCallbackNothingIsAnnounced) {
  TestPlugin plugin(productSetup(nullptr));
  EXPECT_EQ(plugin.getAeffect()->flags, 0);
  EXPECT_TRUE(plugin.setupValid());
}

TEST_F(PluginLifecycle, HostKindComesFromTheProductStringPrefix) {
  struct Case {
    const char* product;
    int32_t kind;
  };
  // The comparison respects case and needs the whole prefix: "live" does not match "Live", and
  // "Cakewal" is one letter short. Text after the prefix, as in "Live 5.0", is ignored.
  const Case cases[] = {
      {"Live 5.0", HostKind::kLive},
      {"live", HostKind::kUnknown},
      {"Logic Pro", HostKind::kLogic},
      {"Orion", HostKind::kOrion},
      {"Fruity Loops", HostKind::kFruity},
      {"Making Waves 5", HostKind::kMakingWaves},
      {"MultitrackStudio", HostKind::kMultitrackStudio},
      {"SingerSongWriter", HostKind::kSingerSongWriter},
      {"Cakewalk", HostKind::kCakewalk},
      {"Cakewal", HostKind::kUnknown},
      {"orbex-render", HostKind::kUnknown},
  };
  for (const Case& c : cases) {
    Hosted<> one;
    // The product string must be in place before make, because the kind is read back straight
    // after construction, without an open.
    one.host.productString = c.product;
    one.make(productSetup());
    EXPECT_EQ(one->hostKind(), c.kind) << c.product;
  }
}

TEST_F(PluginLifecycle, SeveralInstrumentsAnnounceEveryInstrumentBlock) {
  PluginSetup setup = productSetup();
  setup.instrumentCount = 2;
  hosted.make(setup);
  // Two instruments give 3 * 256 - 1 = 767 parameters, where the single-instrument setup announces
  // its 60 visible ones.
  EXPECT_EQ(hosted->getAeffect()->numParams, 3 * 256 - 1);
}

TEST_F(PluginLifecycle, OutOfRangeSetupsNeverOpenNorRender) {
  struct Case {
    const char* what;
    int32_t tableSize, visible, instruments;
  };
  // Each row breaks one limit and keeps the other values usable, so a failure points to a single
  // check. The second row asks for 98 visible entries from a table of 97.
  const Case cases[] = {
      {"table of 1023", 1023, 60, 1},
      {"more visible than the table", 97, 98, 1},
      {"32 instruments", 97, 60, 32},
      {"no instrument", 97, 60, 0},
  };
  for (const Case& c : cases) {
    PluginSetup setup = productSetup();
    setup.hostParamTableSize = c.tableSize;
    setup.visibleParamCount = c.visible;
    setup.instrumentCount = c.instruments;
    Hosted<> one;
    one.make(setup);
    EXPECT_FALSE(one->setupValid()) << c.what;
    // The calls follow the order of a real host, since setSampleRate and resume would each open a
    // valid plug-in by themselves. With a bad setup each must return without opening, and the
    // block must not reach the instrument.
    one->open();
    one->setSampleRate(44100.0f);
    one->resume();
    std::vector<float> left(64), right(64);
    float* outputs[] = {left.data(), right.data()};
    one->processReplacing(nullptr, outputs, 64);
    EXPECT_FALSE(one->isOpen()) << c.what;
    EXPECT_FALSE(one->isReady()) << c.what;
    EXPECT_EQ(one->instrumentFake.blocks.load(), 0) << c.what;
  }
}

TEST_F(PluginLifecycle, OpenRegistersTheSettingsGroupsOnceAndCloseUndoesIt) {
  hosted.make(productSetup());
  hosted->open();
  ASSERT_TRUE(hosted->isOpen());
  hosted->open();
  EXPECT_EQ(hosted->opens, 1);
  // The reference stays usable after close, because close empties the registry but does not
  // destroy the plug-in that owns it.
  const ModuleRegistry& registry = hosted->moduleRegistry();
  ASSERT_EQ(registry.groupCount(), 2);
  EXPECT_EQ(registry.group(0)->tag, typeTag("SYG0"));
  EXPECT_EQ(registry.group(1)->tag, typeTag("SYG1"));
  EXPECT_NE(hosted->tuningTable(), nullptr);
  EXPECT_EQ(hosted->globalSettings().tuning(), &hosted->tuning());

  hosted->close();
  EXPECT_FALSE(hosted->isOpen());
  EXPECT_EQ(registry.groupCount(), 0);
  hosted->close();  // a closed object ignores close
  EXPECT_FALSE(hosted->isOpen());
}

TEST_F(PluginLifecycle, SuspendOnlyActsWhileOpenAndAsksForMidiWhenNotLoading) {
  hosted.make(productSetup());
  hosted->suspend();  // before open: nothing to suspend
  EXPECT_EQ(hosted.host.requestCount(audioMasterWantMidi), 0);
  hosted->open();
  hosted->suspend();  // an instance never resumed
  EXPECT_EQ(hosted->instrumentFake.suspends, 1);
  EXPECT_EQ(hosted->voices[0].suspends, 1);
  EXPECT_EQ(hosted->voices[1].suspends, 1);
  EXPECT_EQ(hosted.host.lastWantMidi(), 1);
}

TEST_F(PluginLifecycle, SetSampleRateOpensFirstAndReachesEveryoneWithItsValidity) {
  hosted.make(productSetup());
  // The plug-in is not open yet, so this call has to open it. The rate 1000 is itself invalid, as
  // the limit is exclusive: 1000.5 in the table below is accepted. An invalid rate is still stored
  // and passed on to the instrument.
  hosted->setSampleRate(1000.0f);
  ASSERT_TRUE(hosted->isOpen());
  EXPECT_FALSE(hosted->sampleRateValid());
  EXPECT_EQ(hosted->instrumentFake.lastRate, 1000.0f);

  struct Case {
    float rate;
    bool valid;
  };
  const Case cases[] = {{1000.5f, true}, {0.0f, false}, {-44100.0f, false}, {96000.0f, true}};
  for (const Case& c : cases) {
    hosted->setSampleRate(c.rate);
    EXPECT_EQ(hosted->sampleRateValid(), c.valid) << c.rate;
    EXPECT_EQ(hosted->getSampleRate(), c.rate);
  }
  EXPECT_EQ(hosted->instrumentFake.lastRate, 96000.0f);
  EXPECT_EQ(hosted->voices[1].lastRate, 96000.0f);
  EXPECT_EQ(hosted->globalSettings().getSampleRate(), 96000.0f);
  EXPECT_EQ(hosted->instrumentSettings().getSampleRate(), 96000.0f);
}

TEST_F(PluginLifecycle, ResumeOpensSetsADefaultRateAndResumesEverything) {
  hosted.make(productSetup());
  hosted->resume();
  ASSERT_TRUE(hosted->isOpen());
  EXPECT_TRUE(hosted->sampleRateValid());
  // No rate was set before resume, so the plug-in falls back to 44100.
  EXPECT_EQ(hosted->getSampleRate(), 44100.0f);
  EXPECT_EQ(hosted->instrumentFake.resumes, 1);
  EXPECT_EQ(hosted->instrumentFake.panics, 1);  // resetSound
  EXPECT_EQ(hosted->voices[0].resumes, 1);
  EXPECT_FALSE(hosted->isBlocked());
  EXPECT_EQ(hosted.host.lastWantMidi(), 1);
  EXPECT_FALSE(hosted->libraryFolder().empty());

  // A second resume without a suspend in between: the same work again, nothing stuck.
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kNotesOn, 3);
  // The count of 3 stands for notes left over from before; resume must bring it back to 0.
  hosted->resume();
  EXPECT_EQ(hosted->instrumentFake.resumes, 2);
  EXPECT_EQ(hosted->instrumentSettings().value(0, InstrumentSettings::kNotesOn), 0);
  EXPECT_FALSE(hosted->isBlocked());
}

TEST_F(PluginLifecycle, BlocksNestAndTheOutermostUnblockEndsThem) {
  hosted.make(productSetup());
  hosted->resume();
  {
    AudioBlockFreeingVoices outer(*hosted.plugin, 0);
    EXPECT_TRUE(hosted->isBlocked());
    EXPECT_FALSE(hosted->isReady());
    { AudioBlockFreeingVoices inner(*hosted.plugin, 0); }
    // The inner block has ended by now, but its end must not lift the outer one, so the plug-in
    // counts as blocked until the outer object leaves its scope.
    EXPECT_TRUE(hosted->isBlocked());
  }
  EXPECT_FALSE(hosted->isBlocked());
}

TEST_F(PluginLifecycle, ReloadingTheOutputConfigurationResetsModulesButKeepsTheCounts) {
  PluginSetup setup = productSetup();
  setup.outputSelectorCount = 2;
  hosted.make(setup);
  hosted->open();
  GlobalSettings& global = hosted->globalSettings();
  global.setValue(0, GlobalSettings::kStereoOuts, 2);
  global.setValue(0, GlobalSettings::kMonoOuts, 1);
  // The values set from here on differ from the defaults, so the checks can tell a reset from a
  // setting that was left alone.
  global.setValue(0, GlobalSettings::kVelCurve, 9);
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kProgram, 17);
  hosted->instrumentSettings().setValue(0, InstrumentSettings::kEdited, 0);

  hosted->reloadOutputConfig();
  EXPECT_EQ(hosted->stereoOutputs(), 2);
  EXPECT_EQ(hosted->monoOutputs(), 1);
  // Two stereo outputs and one mono output make 2 * 2 + 1 = 5 channels.
  EXPECT_EQ(hosted->outputTotal(), 5);
  EXPECT_EQ(global.value(0, GlobalSettings::kStereoOuts), 2);
  EXPECT_EQ(global.value(0, GlobalSettings::kMonoOuts), 1);
  EXPECT_EQ(global.value(0, GlobalSettings::kVelCurve), 5);  // back to its default
  EXPECT_EQ(hosted->instrumentSettings().value(0, InstrumentSettings::kProgram), 0);
  EXPECT_EQ(hosted->instrumentSettings().value(0, InstrumentSettings::kEdited), 1);
}

// Sleeps of the blocking side are recorded and only yield, so the wait ends as soon as the
// audio thread lets go.
std::atomic<int> sleepsSeen{0};
// Counts sleeps of any length other than the poll step. The counters are global because the
// sleeper is a plain function without captures, and atomic because the thread that sleeps is not
// the one that reads them.
std::atomic<int> oddSleeps{0};
void recordingSleep(uint32_t milliseconds) {
  if (milliseconds != PluginBase::kBlockPollMilliseconds) ++oddSleeps;
  ++sleepsSeen;
  std::this_thread::yield();
}

TEST_F(PluginLifecycle, ResumeWaitsInThirtyMillisecondStepsWhileACycleRuns) {
  hosted.make(productSetup());
  hosted->resume();
  std::vector<float> left(256), right(256);
  float* outputs[] = {left.data(), right.data()};
  hosted->processReplacing(nullptr, outputs, 256);  // configures the outputs; now ready
  ASSERT_TRUE(hosted->isReady());

  // The fake instrument now stays inside its block until the flag is cleared. The test waits for
  // inBlock before going on, so the resume below is sure to meet a running cycle.
  hosted->instrumentFake.holdInBlock.store(true);
  std::thread audio([&] { hosted->processReplacing(nullptr, outputs, 256); });
  while (!hosted->instrumentFake.inBlock.load()) std::this_thread::yield();

  sleepsSeen = 0;
  oddSleeps = 0;
  // The sleeper is replaced before the second thread starts, so its first wait is already
  // recorded.
  platform::Clock::Sleeper previous = platform::Clock::setSleeper(recordingSleep);
  std::atomic<bool> resumed{false};
  std::thread ui([&] {
    hosted->resume();
    resumed = true;
  });
  while (sleepsSeen.load() < 5) std::this_thread::yield();
  // After five sleeps resume is still waiting, yet the block is already raised: new cycles are
  // kept out while the running one finishes.
  EXPECT_FALSE(resumed.load());
  EXPECT_TRUE(hosted->isBlocked());

  // The flag must be cleared before the joins. The audio thread cannot leave its block otherwise,
  // and resume waits for that thread, so both joins would hang.
  hosted->instrumentFake.holdInBlock.store(false);
  audio.join();
  ui.join();
  // Restored after both threads have ended, so neither can still be using the recording sleeper.
  platform::Clock::setSleeper(previous);
  EXPECT_TRUE(resumed.load());
  EXPECT_EQ(oddSleeps.load(), 0);
  EXPECT_FALSE(hosted->isBlocked());
  EXPECT_TRUE(hosted->isReady());
}

// ---- The settings store: read at the first resume, written at close ----

class PluginSettingsStore : public PluginLifecycle {
 protected:
  RegistryStore store;
  std::string text(const char* name) {
    char buffer[1024] = {};
    // The result is copied into a std::string before the local buffer goes away.
    return store.readString(name, buffer, sizeof buffer) ? buffer : "(missing)";
  }
  int32_t number(const char* name) {
    // The value -99 stands for a missing entry, so the tests must not store that number
    // themselves.
    int32_t value = -99;
    return store.readNumber(name, value) ? value : -99;
  }
};

TEST_F(PluginSettingsStore, PresetPathsAreReadOnceAtTheFirstResume) {
  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", "/presets/first"));
  hosted.make(productSetup());
  hosted->open();
  // Opening alone does not read the path; the first resume does.
  EXPECT_EQ(hosted->presetPath(0), "");
  hosted->resume();
  EXPECT_EQ(hosted->presetPath(0), "/presets/first");

  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", "/presets/second"));
  hosted->suspend();
  hosted->resume();
  // The stored path has changed, but a later resume keeps the one read first.
  EXPECT_EQ(hosted->presetPath(0), "/presets/first");
}

TEST_F(PluginSettingsStore, SystemGlobalSettingsAreLoadedAtTheFirstResume) {
  {
    // Another instance on this machine left its preferences.
    SysGlo earlier("Orbex");
    // The table and the load come first, so that the new value is set on a fully prepared object.
    // The changed preference must be in the store by the time this block ends, because the plug-in
    // below reads it from there.
    ParamTable* table = nullptr;
    earlier.buildTable(&table);
    earlier.loadFromRegistry();
    earlier.setValue(0, SysGlo::kPanMode, 0);
  }
  hosted.make(productSetup());
  hosted->open();
  EXPECT_FALSE(hosted->systemGlobal().isLoaded());
  // The default of 1 is still in place, which shows that the 0 seen after resume came from the
  // store.
  EXPECT_EQ(hosted->systemGlobal().value(0, SysGlo::kPanMode), 1);
  hosted->resume();
  EXPECT_TRUE(hosted->systemGlobal().isLoaded());
  EXPECT_EQ(hosted->systemGlobal().value(0, SysGlo::kPanMode), 0);
  // The plug-in is told of the four preferences it reacts to.
  std::vector<int32_t> told;
  // Changes from other modules are recorded in the same list, so they are filtered out before the
  // order is compared.
  for (const auto& change : hosted->parameterChanges)
    if (change.module == &hosted->systemGlobal()) told.push_back(change.parameter);
  EXPECT_EQ(told, (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(PluginSettingsStore, ThePluginWritesOnlyAtClose) {
  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", "/presets/kept"));
  hosted.make(productSetup());
  hosted->resume();
  hosted->suspend();
  EXPECT_EQ(number("OrbexStereoOuts"), -99);
  EXPECT_EQ(number("OrbexMonoOuts"), -99);

  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", "/presets/changed elsewhere"));
  // Close writes the path held in memory, so the value stored by someone else in the meantime is
  // replaced by the one read at resume.
  hosted->close();
  EXPECT_EQ(number("OrbexStereoOuts"), 1);
  EXPECT_EQ(number("OrbexMonoOuts"), 0);
  EXPECT_EQ(text("OrbexLoadPresetPath0"), "/presets/kept");
}

TEST_F(PluginSettingsStore, APathTooLongForItsBufferIsNotTaken) {
  // The 400 characters exceed the plug-in's path buffer but fit the 1024 bytes used by text(), so
  // the check at the end can still read the whole entry.
  ASSERT_TRUE(store.writeString("OrbexLoadPresetPath0", std::string(400, 'p').c_str()));
  hosted.make(productSetup());
  hosted->resume();
  EXPECT_EQ(hosted->presetPath(0), "");
  hosted->close();
  EXPECT_EQ(text("OrbexLoadPresetPath0"), std::string(400, 'p'));  // an empty path is not stored
}

TEST_F(PluginSettingsStore, NothingIsWrittenByAnInstanceThatIsNeverOpened) {
  {
    // The inner scope destroys the plug-in before the check, so a write made by its destructor
    // would be noticed too.
    Hosted<> unopened;
    unopened.make(productSetup());
  }
  EXPECT_FALSE(config.storeWritten());
}

}  // namespace
