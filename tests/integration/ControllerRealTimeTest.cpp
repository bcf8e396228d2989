// Controllers that learn and move host parameters do so on the audio thread: that path
// allocates nothing, whether the target is a sound parameter (written at once) or a settings
// entry (left for the idle side). The hook counts the allocations of the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "host/lib/VstEventList.h"
#include "platform/ManualClock.h"
#include "plugin/OrbexPlugin.h"
#include "support/AllocationHook.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

TEST(ControllerRealTime, LearningAndApplyingControllersAllocateNothing) {
  testsupport::ScratchConfig config;
  platform::ManualClock clock(1000);  // idle runs only when this test calls it
  ControllerAssignment::resetNumbering();
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start());
  OrbexPlugin& plugin = *rig.object();
  VstPlugin& vst = rig.plugin();
  VstEventList events(64);
  int allocations = 0;
  auto block = [&](const std::function<void(VstEventList&)>& fill) {
    events.clear();
    fill(events);
    testsupport::resetAllocationsSeen();
    testsupport::countAllocations(true);
    vst.processEvents(events);
    vst.processReplacing(512);
    testsupport::countAllocations(false);
    allocations += testsupport::allocationsSeen();
  };
  block([](VstEventList&) {});  // the first cycle configures the outputs
  // The hook sees what this thread allocates (a direct call: a new-expression may be elided).
  testsupport::countAllocations(true);
  void* probe = ::operator new(16);
  testsupport::countAllocations(false);
  ::operator delete(probe);
  ASSERT_EQ(testsupport::allocationsSeen(), 1);

  vst.setParameter(64, 1.0f);              // learning on
  plugin.setParameterAutomated(44, 0.5f);  // "Main Volume" (a sound parameter)
  block([](VstEventList& e) { e.controlChange(0, 0, 7, 100); });
  plugin.setParameterAutomated(94, 0.1f);  // "Pitch Bend Amount" (a setting)
  block([](VstEventList& e) { e.controlChange(0, 0, 20, 100); });
  plugin.setParameterAutomated(11, 0.5f);  // "Filter Cutoff", by NRPN increments
  block([](VstEventList& e) {
    e.controlChange(0, 0, 99, 1);
    e.controlChange(1, 0, 98, 2);
    e.controlChange(2, 0, 96, 0);
  });
  ASSERT_EQ(plugin.controllerAssignment().controllerOf(2), 130);

  block([](VstEventList& e) {
    e.noteOn(0, 0, 60, 100);
    // Increments first: after a plain controller they would step that controller's target.
    for (int i = 0; i < 8; ++i) {
      e.controlChange(1 + i, 0, i % 2 ? 97 : 96, 0);
      e.controlChange(10 + i, 0, 7, 16 * i);
      e.controlChange(20 + i, 0, 20, 16 * i);
    }
  });
  EXPECT_EQ(allocations, 0);
  EXPECT_NEAR(vst.getParameter(44), 112.0f / 127.0f, 0.01f);
  plugin.idle();
  EXPECT_EQ(plugin.instrumentSettings().value(0, InstrumentSettings::kPitchBendAmount), 21);
}

}  // namespace
