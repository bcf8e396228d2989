// MIDI learn end to end: the assignment switch and the knob touched through the plug-in, the
// controllers through processEvents, the result read back through the binary interface.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "platform/ManualClock.h"
#include "plugin/HostParameterTable.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using Table = HostParameterTable;
using Mode = ControllerAssignment::Mode;

class ControllerLearn : public ::testing::Test {
 protected:
  void SetUp() override {
    ControllerAssignment::resetNumbering();
    ASSERT_TRUE(rig.start()) << rig.error();
    plugin = rig.object();
    vst().setParameter(Table::kControllerSwitch, 1.0f);
    ASSERT_TRUE(assignments().isActive());
  }
  VstPlugin& vst() { return rig.plugin(); }
  ControllerAssignment& assignments() { return plugin->controllerAssignment(); }
  // Controller messages on channel 0, in order, in one block.
  void send(std::initializer_list<std::pair<int, int>> messages) {
    int offset = 0;
    for (const auto& [controller, value] : messages)
      rig.midi(offset++, 0xB0, static_cast<uint8_t>(controller), static_cast<uint8_t>(value));
    rig.render(512);
  }
  // The knob of `entry` is touched in the editor, then the controller moves.
  void learn(int32_t entry, int controller, int value = 64) {
    plugin->setParameterAutomated(entry, vst().getParameter(entry));
    send({{controller, value}});
  }
  std::pair<int32_t, int32_t> pair(int32_t k) {
    return {assignments().controllerOf(k), assignments().targetOf(k)};
  }
  using Pair = std::pair<int32_t, int32_t>;

  testsupport::ScratchConfig config;
  platform::ManualClock clock{10000};
  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  OrbexPlugin* plugin = nullptr;
};

TEST_F(ControllerLearn, Cc7LearntForMainVolumeThenMovesIt) {
  learn(Table::kMainVolume, 7, 127);
  EXPECT_EQ(pair(0), Pair(7, Table::kMainVolume));
  EXPECT_EQ(pair(1), Pair(-1, -1));
  EXPECT_EQ(vst().getParameter(44), 1.0f);  // the learning message moves it already
  send({{7, 0}});
  EXPECT_EQ(vst().getParameter(44), 0.0f);
  send({{7, 64}});
  EXPECT_NEAR(vst().getParameter(44), 64.0f / 127.0f, 1.0f / 136.0f);  // 137 levels

  // Switched off: the assignment still applies, touching a knob learns nothing.
  vst().setParameter(Table::kControllerSwitch, 0.0f);
  EXPECT_FALSE(assignments().isActive());
  plugin->setParameterAutomated(45, 0.5f);
  const float glide = vst().getParameter(45);
  send({{8, 127}, {7, 127}});
  EXPECT_EQ(vst().getParameter(44), 1.0f);
  EXPECT_EQ(vst().getParameter(45), glide);
  EXPECT_EQ(pair(1), Pair(-1, -1));
}

TEST_F(ControllerLearn, LearningTheSameControllerAgainRepointsItsPair) {
  learn(44, 7);
  learn(45, 7, 127);
  EXPECT_EQ(pair(0), Pair(7, 45));
  EXPECT_EQ(pair(1), Pair(-1, -1));
  const float volume = vst().getParameter(44);
  send({{7, 0}});
  EXPECT_EQ(vst().getParameter(45), 0.0f);
  EXPECT_EQ(vst().getParameter(44), volume);
}

TEST_F(ControllerLearn, ClearModeRemovesTheTouchedParametersPairAndClosesTheGap) {
  learn(44, 7);
  learn(45, 8);
  learn(46, 9);
  assignments().setValue(0, ControllerAssignment::kMode, Mode::kModeClear);
  EXPECT_TRUE(assignments().isClearMode());
  EXPECT_EQ(assignments().value(0, ControllerAssignment::kMode), Mode::kModeOff);
  plugin->setParameterAutomated(44, 0.5f);
  EXPECT_EQ(pair(0), Pair(8, 45));
  EXPECT_EQ(pair(1), Pair(9, 46));
  EXPECT_EQ(pair(2), Pair(-1, -1));
  send({{7, 127}});
  EXPECT_EQ(vst().getParameter(44), 0.5f);  // CC 7 has no target any more
}

TEST_F(ControllerLearn, NrpnNumberThenDataIncrementLearnsId130AndFastIncrementsMoveFaster) {
  plugin->setParameterAutomated(11, 0.5f);  // "Filter Cutoff"
  send({{99, 1}, {98, 2}, {96, 0}});
  EXPECT_EQ(pair(0), Pair(130, 11));

  // Cutoff spans 19960 values: slow increments move about 1/512 (or one whole value), quick
  // ones 0.05 of the range.
  float position = vst().getParameter(11);
  clock.advance(10);
  send({{96, 0}});
  const float fast = vst().getParameter(11) - position;
  EXPECT_NEAR(fast, 0.05f, 0.001f);  // less what the whole values round away

  position = vst().getParameter(11);
  clock.advance(600);
  send({{96, 0}});
  const float slow = vst().getParameter(11) - position;
  EXPECT_GT(slow, 0.0f);
  EXPECT_LT(slow, 0.003f);

  position = vst().getParameter(11);
  clock.advance(600);
  send({{97, 0}});
  EXPECT_LT(vst().getParameter(11), position);
}

TEST_F(ControllerLearn, AnIncrementMovesAtLeastOneWholeValue) {
  plugin->setParameterAutomated(0, vst().getParameter(0));  // "Osc 1 Wave 1", 30 waveforms
  send({{99, 0}, {98, 5}, {96, 0}});
  ASSERT_EQ(pair(0), Pair(5, 0));
  plugin->setParameterValue(0, 3);
  for (int32_t expected : {4, 5, 6}) {
    clock.advance(600);
    send({{96, 0}});
    EXPECT_EQ(plugin->getParameterValue(0), expected);
  }
  clock.advance(600);
  send({{97, 0}});
  EXPECT_EQ(plugin->getParameterValue(0), 5);
}

// Settings entries react with program loads, files and the registry: the intake leaves them to
// the idle side, so the audio thread neither blocks on itself nor waits for files.
TEST_F(ControllerLearn, AControllerOnASettingsEntryActsAtTheNextIdle) {
  InstrumentSettings& settings = plugin->instrumentSettings();
  learn(Table::kPitchBendAmount, 20, 0);
  plugin->idle();
  EXPECT_EQ(settings.value(0, InstrumentSettings::kPitchBendAmount), 0);
  send({{20, 127}});
  EXPECT_EQ(settings.value(0, InstrumentSettings::kPitchBendAmount), 0);
  plugin->idle();
  EXPECT_EQ(settings.value(0, InstrumentSettings::kPitchBendAmount), 24);

  learn(Table::kProgram, 21, 0);
  send({{21, 127}, {21, 127}});  // two messages, one pending position
  plugin->idle();
  EXPECT_EQ(settings.value(0, InstrumentSettings::kProgram), 127);
  EXPECT_EQ(pair(1), Pair(21, Table::kProgram));
}

TEST(ControllerTable, PersistsAcrossInstancesFromTheFirstResumeOn) {
  testsupport::ScratchConfig config;
  ControllerAssignment::resetNumbering();
  {
    testsupport::PluginRig first(testsupport::RigOptions::inProcess());
    ASSERT_TRUE(first.start());
    first.plugin().setParameter(Table::kControllerSwitch, 1.0f);
    first.object()->setParameterAutomated(44, 0.3f);
    first.midi(0, 0xB0, 7, 100);
    first.render(512);
    first.plugin().setParameter(Table::kControllerSwitch, 0.0f);  // off: saved
  }
  EXPECT_TRUE(config.storeWritten());

  testsupport::PluginRig second(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(second.load());
  second.plugin().open();
  ControllerAssignment& table = second.object()->controllerAssignment();
  EXPECT_FALSE(table.isLoaded());
  EXPECT_EQ(table.controllerOf(0), -1);
  ASSERT_TRUE(second.start());
  EXPECT_TRUE(table.isLoaded());
  EXPECT_EQ(table.controllerOf(0), 7);
  EXPECT_EQ(table.targetOf(0), 44);
  second.midi(0, 0xB0, 7, 127);
  second.render(512);
  EXPECT_EQ(second.plugin().getParameter(44), 1.0f);
}

}  // namespace
