// The product object, constructed in this process behind the host library.
#include <gtest/gtest.h>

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

  const ModuleRegistry& registry = plugin->moduleRegistry();
  ASSERT_GE(registry.groupCount(), 2);
  EXPECT_EQ(registry.group(0)->tag, typeTag("SYG0"));
  EXPECT_EQ(registry.group(1)->tag, typeTag("SYG1"));

  rig.plugin().open();  // a second open changes nothing
  EXPECT_EQ(registry.groupCount(), 2);
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), 0);
}

TEST_F(OrbexPluginTest, ResumeAsksForMidiAndSuspendAfterwardsToo) {
  ASSERT_TRUE(rig.start());
  const int afterResume = rig.host().requestCount(audioMasterWantMidi);
  EXPECT_GE(afterResume, 1);
  rig.plugin().suspend();
  EXPECT_EQ(rig.host().requestCount(audioMasterWantMidi), afterResume + 1);
}

}  // namespace
