// The audio cycle allocates nothing: every path through processReplacing runs under a hook that
// counts the allocations of the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "TestPlugin.h"
#include "host/lib/VstEventList.h"
#include "platform/ManualClock.h"
#include "plugin/AudioBlockFreeingVoices.h"
#include "support/AllocationHook.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::Hosted;
using plugintest::productSetup;

class RealTime : public ::testing::Test {
 protected:
  // Renders one block with the hook on; -> allocations made by it.
  int renderCounted(int frames = 600) {
    float* outputs[] = {left.data(), right.data()};
    testsupport::resetAllocationsSeen();
    testsupport::countAllocations(true);
    hosted->processReplacing(nullptr, outputs, frames);
    testsupport::countAllocations(false);
    return testsupport::allocationsSeen();
  }
  testsupport::ScratchConfig config;
  platform::ManualClock clock{5000};
  Hosted<> hosted;
  std::vector<float> left = std::vector<float>(600), right = std::vector<float>(600);
};

std::vector<int>* kept = nullptr;  // a global, so the allocation cannot be left out

TEST_F(RealTime, TheHookSeesAllocations) {
  testsupport::resetAllocationsSeen();
  testsupport::countAllocations(true);
  kept = new std::vector<int>(16);
  testsupport::countAllocations(false);
  EXPECT_EQ(testsupport::allocationsSeen(), 2);
  delete kept;
}

TEST_F(RealTime, NoPathOfTheAudioCycleAllocates) {
  hosted.host.productString = "Live 5.0";  // a known host: the first cycle configures outputs
  hosted.host.time.tempo = 100.0;
  hosted.make(productSetup());
  hosted->resume();
  hosted->tempos.reserve(8);
  hosted->instrumentFake.midi.reserve(8);

  EXPECT_EQ(renderCounted(), 0) << "first cycle: output configuration, tempo";
  // The configuration's notifications: the settings' editors and the host's display.
  EXPECT_EQ(hosted->idleQueue().size(), 2);

  hosted.host.time.tempo = 132.0;
  hosted->postAudio(
      PluginMessage::make(PluginMessage::kSelectProgram, 0, 3));  // handed on to idleQueue
  PluginMessage note = PluginMessage::editorNote(0, 0x90, 64, 90);
  hosted->audioQueue().push(note);
  hosted->postAudio(PluginMessage::make(PluginMessage::kResetSound, 0, 0));
  EXPECT_EQ(renderCounted(), 0) << "messages and a tempo change";
  EXPECT_EQ(hosted->tempos.size(), 2u);
  EXPECT_EQ(hosted->instrumentFake.midi.size(), 1u);

  clock.advance(300);
  EXPECT_EQ(renderCounted(1), 0) << "asking for idle work";

  AudioBlockFreeingVoices block(*hosted.plugin, 0);
  EXPECT_EQ(renderCounted(), 0) << "blocked";
}

// The product with its real engine, driven through the binary interface: MIDI intake, voice
// assignment and stealing, controllers, requests for the idle side and a system reset.
TEST(RealTimeProduct, MidiAndRenderingOfTheRealSynthAllocateNothing) {
  testsupport::ScratchConfig config;
  testsupport::PluginRig rig(testsupport::RigOptions::inProcess());
  ASSERT_TRUE(rig.start());
  VstPlugin& plugin = rig.plugin();
  VstEventList events(64);
  int allocations = 0;
  auto block = [&](const std::function<void(VstEventList&)>& fill) {
    events.clear();
    fill(events);
    testsupport::resetAllocationsSeen();
    testsupport::countAllocations(true);
    if (!events.empty()) plugin.processEvents(events);
    plugin.processReplacing(512);
    testsupport::countAllocations(false);
    allocations += testsupport::allocationsSeen();
  };
  block([](VstEventList&) {});  // the first cycle configures the outputs
  block([](VstEventList& e) {
    for (int n = 0; n < 8; ++n) e.noteOn(n * 10, 0, 48 + n, 100);
  });
  for (int i = 0; i < 4; ++i) block([](VstEventList&) {});
  block([](VstEventList& e) {
    for (int n = 0; n < 20; ++n) e.noteOn(n, 0, 60 + n, 90);  // 28 notes: four are stolen
    e.pitchBend(100, 0, 12000);
    e.controlChange(200, 0, 1, 64);
    e.controlChange(300, 0, 64, 127);
  });
  block([](VstEventList& e) {
    for (int n = 0; n < 8; ++n) e.noteOff(n, 0, 48 + n);
    e.controlChange(10, 0, 64, 0);
    e.programChange(20, 0, 3);
  });
  block([](VstEventList& e) { e.addMidi(0, 0xFF); });
  block([](VstEventList&) {});
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(rig.object()->voicePool().activeCount(), 0);  // the reset freed every voice
}

}  // namespace
