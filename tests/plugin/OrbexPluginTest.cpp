// The product object, constructed in this process behind the host library.
#include <gtest/gtest.h>

#include <iterator>

#include "modules/TypeTag.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

class OrbexPluginTest : public ::testing::Test {
 protected:
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
};

TEST_F(OrbexPluginTest, ConstructionFinishesAsAfterASuccessfulEditor) {
  ASSERT_TRUE(rig.load()) << rig.error();
  OrbexPlugin* plugin = rig.object();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(rig.plugin().uniqueId(), vstFourCharCode('Q', 'R', 'T', 'P'));
  EXPECT_EQ(plugin->loadingCounter(), 0);
  EXPECT_STREQ(plugin->productName(), "Orbex");
  EXPECT_STREQ(plugin->settingsName(), "Orbex");
  EXPECT_EQ(plugin->instrumentCount(), 1);
  EXPECT_EQ(plugin->voiceCount(), 24);
}

TEST_F(OrbexPluginTest, OpenSetsOutputsSpecialEntriesAndInstrumentDefaults) {
  ASSERT_TRUE(rig.load());
  rig.plugin().open();
  OrbexPlugin* plugin = rig.object();
  ASSERT_TRUE(plugin->isOpen());
  EXPECT_EQ(plugin->loadingCounter(), 0);
  // open ends with a suspend while still loading: no request for MIDI yet.
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), 0);

  EXPECT_EQ(plugin->stereoOutputs(), 1);
  EXPECT_EQ(plugin->monoOutputs(), 0);
  EXPECT_EQ(plugin->outputTotal(), 2);
  EXPECT_EQ(plugin->globalSettings().value(0, GlobalSettings::kStereoOuts), 1);
  EXPECT_EQ(plugin->globalSettings().value(0, GlobalSettings::kMonoOuts), 0);
  EXPECT_EQ(plugin->controllerSwitchEntry(), 64);
  EXPECT_EQ(plugin->dummyEntry(), 61);

  InstrumentSettings& settings = plugin->instrumentSettings();
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 0);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kEdited), 1);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kInsChIdx), 16);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kOutput), 0);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kMute), 0);
  EXPECT_EQ(settings.value(0, InstrumentSettings::kSolo), 0);
  ParamInfo editIns;
  plugin->globalSettings().info(0, GlobalSettings::kEditIns, editIns);
  EXPECT_EQ(editIns.max, 0);

  rig.plugin().open();  // a second open changes nothing
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), 0);
}

// The registry in the order of module records in chunks and bank files.
TEST_F(OrbexPluginTest, ModulesAreRegisteredInTheirFixedOrder) {
  ASSERT_TRUE(rig.load());
  rig.plugin().open();
  OrbexPlugin* plugin = rig.object();
  struct Group {
    char tag[5];
    int32_t order, count;
  };
  const Group expected[] = {
      {"SYG0", 0, 1},  {"SYG1", 0, 1},  {"SYG2", 0, 1},  {"TM01", 0, 1},  {"TM01", 1, 1},
      {"VCH0", 0, 1},  {"ML02", 3, 1},  {"ML02", 4, 1},  {"ML02", 5, 1},  {"ML02", 6, 1},
      {"ML01", 0, 24}, {"ML01", 1, 24}, {"ML01", 2, 24}, {"ME03", 0, 24}, {"ME03", 1, 24},
      {"MRG0", 0, 24}, {"GOD2", 0, 24}, {"GOD2", 1, 24}, {"VD01", 0, 24}, {"VFS0", 0, 24},
  };
  const ModuleRegistry& registry = plugin->moduleRegistry();
  ASSERT_EQ(registry.groupCount(), static_cast<int32_t>(std::size(expected)));
  for (int32_t g = 0; g < registry.groupCount(); ++g) {
    const ModuleGroup* group = registry.group(g);
    EXPECT_EQ(group->tag, typeTag(expected[g].tag)) << g;
    EXPECT_EQ(group->order, expected[g].order) << g;
    EXPECT_EQ(group->count, expected[g].count) << g;
    EXPECT_TRUE(group->complete) << g;
    EXPECT_NE(group->table, nullptr) << g;
    for (int32_t k = 0; k < group->count; ++k) ASSERT_NE(group->at(k), nullptr) << g << "/" << k;
  }
  // Voice v's module sits at index v of each per-voice group.
  EXPECT_EQ(registry.group(6)->at(0), &plugin->orbexInstrument().chorus().lfo(0));
  EXPECT_EQ(registry.group(12)->at(5), &plugin->orbexVoice(5).lfo(2));
  EXPECT_EQ(registry.group(13)->at(5), &plugin->orbexVoice(5).ampEnvelope());
  EXPECT_EQ(registry.group(15)->at(9), &plugin->orbexVoice(9).glide());
  EXPECT_EQ(registry.group(19)->at(23), &plugin->orbexVoice(23).filter());
}

TEST_F(OrbexPluginTest, BusesChainOscillatorsDistortionFilterAndChorus) {
  ASSERT_TRUE(rig.start()) << rig.error();  // a rate: oscillators start notes only with one
  OrbexPlugin* plugin = rig.object();
  float* oscillatorBus = plugin->bus(OrbexPlugin::kOscillatorBus);
  float* distortionBus = plugin->bus(OrbexPlugin::kDistortionBus);
  float* filterBus = plugin->bus(OrbexPlugin::kFilterBus);
  for (int32_t v = 0; v < OrbexPlugin::kVoiceCount; ++v) {
    EXPECT_EQ(plugin->orbexVoice(v).distortion().sharedBus(0), oscillatorBus) << v;
    EXPECT_EQ(plugin->orbexVoice(v).filter().sharedBus(0), distortionBus) << v;
  }
  EXPECT_EQ(plugin->orbexInstrument().chorus().sharedBus(0), filterBus);

  // Each stage writes the bus the next one reads, wired once by the synthesizer itself: the
  // registry carries no routes or bus links for it to apply a second time. A module takes its
  // instrument's buses when a note starts it.
  for (int32_t v = 0; v < OrbexPlugin::kVoiceCount; ++v) {
    OrbexVoice& voice = plugin->orbexVoice(v);
    voice.noteOn(0, NoteEvent{60, 100}, false, false);
    EXPECT_EQ(voice.oscillator(0).currentBus(0), oscillatorBus) << v;
    EXPECT_EQ(voice.oscillator(1).currentBus(0), oscillatorBus) << v;
    EXPECT_EQ(voice.distortion().currentBus(0), distortionBus) << v;
    EXPECT_EQ(voice.filter().currentBus(0), filterBus) << v;
  }
  EXPECT_EQ(plugin->moduleRegistry().routeCount(), 0);
  EXPECT_EQ(plugin->moduleRegistry().sharedBusLinkCount(), 0);
  EXPECT_EQ(plugin->instrument(0), &plugin->orbexInstrument());
  EXPECT_EQ(plugin->instrument(-3), &plugin->orbexInstrument());
  EXPECT_EQ(plugin->synthGlobal(), &plugin->synGloIns());
  EXPECT_EQ(plugin->voice(23), &plugin->orbexVoice(23));
  EXPECT_EQ(plugin->voice(24), nullptr);
}

TEST_F(OrbexPluginTest, MonoLfosSetTheSharedPhaseRateFromVoiceZero) {
  ASSERT_TRUE(rig.start());
  OrbexPlugin* plugin = rig.object();
  // The module's row names count LFOs from 0: "LFO 1 Mono " is LFO 2's switch (lfo(1)); the host
  // names count from 1 ("LFO 1 Mono" is LFO 1's).
  plugin->synGloIns().setValue(0, SynGloIns::kLfo2Mono, 1);
  plugin->rateChanged();
  OrbexInstrument& instrument = plugin->orbexInstrument();
  const double perSample = plugin->orbexVoice(0).lfo(1).phaseIncrement(0) * 0.125;
  ASSERT_GT(perSample, 0.0);
  // The shared phases advance by their increments as chunks render.
  const double before1 = instrument.sharedLfoPhase(1);
  const double before0 = instrument.sharedLfoPhase(0);
  rig.render(512);
  EXPECT_NEAR(instrument.sharedLfoPhase(1) - before1, 512 * perSample, 1e-9);
  EXPECT_EQ(instrument.sharedLfoPhase(0), before0);  // not mono: no increment
}

// Module commands reach the plug-in's module files; a paste goes through the load lock and
// leaves the audio cycle running afterwards.
TEST_F(OrbexPluginTest, ModuleCommandsCopyPasteAndResetThroughThePlugin) {
  ASSERT_TRUE(rig.start());
  OrbexPlugin* plugin = rig.object();
  Distortion& distortion = plugin->orbexVoice(0).distortion();
  const int32_t initial = distortion.value(0, Distortion::kIntense);
  distortion.setValue(0, Distortion::kIntense, initial + 7);
  EXPECT_TRUE(plugin->moduleFileCommand(&distortion, 0, ModuleFileCommand::Copy, "Dist"));
  distortion.setValue(0, Distortion::kIntense, initial + 3);
  EXPECT_TRUE(plugin->moduleFileCommand(&distortion, 0, ModuleFileCommand::Paste, "Dist"));
  EXPECT_EQ(distortion.value(0, Distortion::kIntense), initial + 7);
  EXPECT_FALSE(plugin->isBlocked());
  EXPECT_TRUE(plugin->moduleFileCommand(&distortion, 0, ModuleFileCommand::Reset, "Dist"));
  EXPECT_EQ(distortion.value(0, Distortion::kIntense), initial);
}

TEST_F(OrbexPluginTest, InstrumentDefaultsReachTheChorusAndTheDistortion) {
  ASSERT_TRUE(rig.load());
  rig.plugin().open();
  OrbexPlugin* plugin = rig.object();
  Chorus& chorus = plugin->orbexInstrument().chorus();
  EXPECT_EQ(chorus.value(0, Chorus::kOffOn), 1);
  EXPECT_EQ(chorus.value(0, Chorus::kTimeSpread), 30);
  EXPECT_EQ(chorus.value(0, Chorus::kSpeedSpread), 30);
  EXPECT_EQ(chorus.value(0, Chorus::kMode), 1);
  EXPECT_EQ(chorus.value(0, Chorus::kInvert), 0);
  EXPECT_EQ(plugin->orbexVoice(7).distortion().value(0, Distortion::kType), 0);
}

TEST_F(OrbexPluginTest, ResumeAsksForMidiAndSuspendAfterwardsToo) {
  ASSERT_TRUE(rig.start());
  const int afterResume = rig.host().requestCount(audioMasterWantMidi);
  EXPECT_GE(afterResume, 1);
  rig.plugin().suspend();
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), afterResume + 1);
}

}  // namespace
