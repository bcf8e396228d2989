// Messages between the threads, idle processing and the idle work the host does not ask for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestPlugin.h"
#include "modules/TypeTag.h"
#include "platform/ManualClock.h"
#include "platform/MessageDialog.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::Hosted;
using plugintest::productSetup;
using plugintest::TestPlugin;

class Idle : public ::testing::Test {
 protected:
  // ASSERT_TRUE needs a void function and on failure leaves only start(); the calling test would
  // still run on.
  void start() {
    hosted.make(productSetup());
    hosted->resume();
    render();  // the first cycle configures the outputs
    ASSERT_TRUE(hosted->isReady());
  }
  // One call is one audio cycle without input; the 64 frames match the size of both buffers, so
  // the two must change together.
  void render() {
    float* outputs[] = {left.data(), right.data()};
    hosted->processReplacing(nullptr, outputs, 64);
  }
  // The idle worker runs on its own thread: wait for what it does, with a generous bound.
  bool eventually(const std::function<bool()>& condition) {
    // At most 400 waits of 5 ms, so about two seconds of real time; the manual clock has no part
    // in it. The check after the loop covers the last wait.
    for (int i = 0; i < 400; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  // Members are built in this order and destroyed in reverse, so the settings store and the clock
  // outlive the plug-in.
  testsupport::ScratchConfig config;
  platform::ManualClock clock{10000};
  Hosted<> hosted;
  std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
};

TEST_F(Idle, AProgramChangeFromTheAudioSideTakesEffectAtTheNextIdle) {
  start();
  // The message takes two hops: render() moves it from the audio queue to the idle queue, and
  // fxIdle() carries it out.
  ASSERT_TRUE(hosted->postAudio(PluginMessage::make(PluginMessage::kSelectProgram, 0, 5)));
  render();
  EXPECT_TRUE(hosted->programSelections.empty());
  EXPECT_EQ(hosted->idleQueue().size(), 1);  // handed on to the idle side
  EXPECT_EQ(hosted->fxIdle(), 1);
  ASSERT_EQ(hosted->programSelections.size(), 1u);
  EXPECT_EQ(hosted->programSelections[0].instrument, 0);
  EXPECT_EQ(hosted->programSelections[0].program, 5);
}

TEST_F(Idle, IdleMessagesGoToTheirHandlers) {
  start();
  int before = static_cast<int>(hosted->parameterChanges.size());
  hosted->postIdle(PluginMessage::parameterChanged(0, &hosted->globalSettings(), 11));
  hosted->postIdle(PluginMessage::make(PluginMessage::kSelectInstrument, 5,
                                       0));   // clamped to the one instrument
  hosted->postIdle(PluginMessage::make(90));  // unknown: command refuses it
  hosted->postIdle(PluginMessage::make(PluginMessage::kSelectBank, 0, 3));
  hosted->idle();
  ASSERT_EQ(static_cast<int>(hosted->parameterChanges.size()), before + 1);
  EXPECT_EQ(hosted->parameterChanges.back().module, &hosted->globalSettings());
  EXPECT_EQ(hosted->parameterChanges.back().parameter, 11);
  EXPECT_EQ(hosted->currentInstrument(), 0);
  // An empty queue also shows that the refused code 90 was taken out and did not hold up the
  // message behind it.
  EXPECT_TRUE(hosted->idleQueue().empty());
}

struct RecordingDialog : platform::MessageDialog {
  // Answers at once without a window, so idle() is not held up. Caption and text are joined with a
  // bar so that one comparison covers both.
  Answer present(const std::string& caption, const std::string& text, Kind kind) override {
    boxes.push_back(caption + "|" + text);
    kinds.push_back(kind);
    return Answer::Ok;
  }
  std::vector<std::string> boxes;
  std::vector<Kind> kinds;
};

TEST_F(Idle, AnErrorBoxMessageShowsItsCaptionAndText) {
  start();
  RecordingDialog dialog;
  // The override is declared after the dialog and so ends before it; the dialog must outlive its
  // use.
  platform::MessageDialog::ScopedOverride use(dialog);
  ASSERT_TRUE(hosted->postIdle(PluginMessage::errorBox(0, "Load Error", "the file is damaged")));
  hosted->idle();
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_EQ(dialog.boxes[0], "Load Error|the file is damaged");
  EXPECT_EQ(dialog.kinds[0], platform::MessageDialog::Kind::Ok);
}

TEST_F(Idle, EditorNotesReachTheirInstrumentAndResetSoundDropsThem) {
  start();
  PluginMessage note = PluginMessage::editorNote(0, 0x90, 60, 100);
  ASSERT_TRUE(hosted->audioQueue().push(note));
  // push() took a copy, so this changes only the second message.
  note.instrument = 3;  // no such instrument: dropped
  ASSERT_TRUE(hosted->audioQueue().push(note));
  render();
  ASSERT_EQ(hosted->instrumentFake.midi.size(), 1u);
  EXPECT_EQ(hosted->instrumentFake.midi[0].status, 0x90);
  EXPECT_EQ(hosted->instrumentFake.midi[0].data1, 60);
  EXPECT_EQ(hosted->instrumentFake.midi[0].data2, 100);

  note.instrument = 0;
  // Both notes are still queued when resetSound() runs, as no cycle comes between. If they were
  // kept, the next render() would raise the count from 1 to 3.
  hosted->audioQueue().push(note);
  hosted->audioQueue().push(note);
  const int panics = hosted->instrumentFake.panics;
  hosted->resetSound();
  EXPECT_EQ(hosted->instrumentFake.panics, panics + 1);
  render();
  EXPECT_EQ(hosted->instrumentFake.midi.size(), 1u);
}

TEST_F(Idle, AResetMessageResetsTheSoundOnTheAudioSide) {
  start();
  const int panics = hosted->instrumentFake.panics;
  hosted->postAudio(PluginMessage::make(PluginMessage::kResetSound, 0, 0));
  hosted->postAudio(PluginMessage::make(PluginMessage::kReleaseHeldVoices, 0, 0));
  render();
  EXPECT_EQ(hosted->instrumentFake.panics, panics + 1);
  EXPECT_TRUE(hosted->idleQueue().empty());  // neither is handed on
}

TEST_F(Idle, WithoutHostIdleCallsTheWorkerDoesTheIdleWorkEvery250Milliseconds) {
  start();
  EXPECT_FALSE(hosted->hostSuppliesIdle());
  hosted->postIdle(PluginMessage::make(PluginMessage::kSelectProgram, 0, 9));
  // The clock goes from 10000 to 10250 and the limit is exclusive: 250 elapsed is not enough, 251
  // is.
  clock.advance(250);  // not more than 250 ms yet
  render();
  // Real time in which a worker woken too early would act; -1 below means no program was selected.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(hosted->selectedProgram.load(), -1);

  clock.advance(1);
  render();
  EXPECT_TRUE(eventually([&] { return hosted->selectedProgram.load() == 9; }));
}

TEST_F(Idle, WhileTheHostCallsIdleTheCycleLeavesIdleWorkToIt) {
  // Has to be in place before start(), since the plug-in is made there.
  hosted.host.canDoYes.insert("supplyIdle");
  start();
  EXPECT_TRUE(hosted->hostSuppliesIdle());
  EXPECT_GE(hosted.host.requestCount(audioMasterNeedIdle), 2);  // open and resume

  hosted->fxIdle();
  // Posted after fxIdle(), which would otherwise carry it out at once.
  hosted->postIdle(PluginMessage::make(PluginMessage::kSelectProgram, 0, 4));
  clock.advance(1000);  // the host's last idle is exactly a second old
  render();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(hosted->selectedProgram.load(), -1);

  // At 1001 ms since the last fxIdle() the worker takes over, so messages are not stranded when a
  // host stops calling.
  clock.advance(1);  // the host has gone quiet
  render();
  EXPECT_TRUE(eventually([&] { return hosted->selectedProgram.load() == 4; }));
}

// ---- Refreshing an instrument ----

class RoutedModule : public ModuleBase {
 public:
  uint32_t typeTag() const override { return ::typeTag("RTD0"); }
  void buildTable(ParamTable** cell, int32_t instruments) override {
    if (!adoptTable(cell, instruments, 1)) return;
    table_->row(0)[0].defineOnOff("On", 0);
    table_->finalize();
  }
  void changed(int32_t instrument, int32_t index) override {
    changes.push_back({instrument, index});
  }
  float* bus(int32_t instrument) const { return instrumentBuses_[instrument][0]; }
  struct Change {
    int32_t instrument, index;
  };
  std::vector<Change> changes;
};

TEST_F(Idle, RefreshInstrumentNotifiesEveryGroupVoiceZeroAndTheInstrumentAndAppliesRoutes) {
  start();
  // Both instances lie in one array because the group is registered by its first address and the
  // size of one element, from which the second is found.
  RoutedModule modules[2];
  const int32_t group = hosted->registerModuleGroup(&modules[0], sizeof(RoutedModule), 0, 2);
  ASSERT_EQ(group, 2);
  float bus[512];
  hosted->registerInstrumentRoute("Fil 0", group, 0, bus, -1, 0);
  // Drops what start() logged, so the one entry expected below comes from the refresh.
  hosted->parameterChanges.clear();

  hosted->refreshInstrument(7);              // clamped to instrument 0
  ASSERT_EQ(modules[0].changes.size(), 1u);  // the group's first instance only
  EXPECT_EQ(modules[0].changes[0].instrument, 0);
  // Index -1 stands for a change of the whole module, not of one parameter.
  EXPECT_EQ(modules[0].changes[0].index, -1);
  EXPECT_TRUE(modules[1].changes.empty());
  EXPECT_EQ(modules[1].bus(0), bus);  // routes reach every instance
  EXPECT_EQ(hosted->voices[0].refreshed, (std::vector<int32_t>{0}));
  EXPECT_TRUE(hosted->voices[1].refreshed.empty());
  EXPECT_EQ(hosted->instrumentFake.refreshed, (std::vector<int32_t>{0}));
  ASSERT_EQ(hosted->parameterChanges.size(), 1u);
  // No module and parameter -1: one notice for the whole instrument instead of one per parameter.
  EXPECT_EQ(hosted->parameterChanges[0].module, nullptr);
  EXPECT_EQ(hosted->parameterChanges[0].parameter, -1);
}

}  // namespace
