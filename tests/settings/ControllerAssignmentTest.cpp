/*
 * Checks how ControllerAssignment ties a controller on a channel to a parameter, and how that
 * table is cleared, saved and loaded. The tests choose a mode through the kMode parameter, name a
 * parameter with setLearnTarget and then send a controller with learnController. They read the
 * result back by position, with controllerOf and targetOf, or by controller, with lookup. A
 * recording file host and dialogs with fixed answers stand in for what the table asks of its
 * surroundings, and the settings go to a scratch store.
 */
#include <gtest/gtest.h>

#include "platform/ManualClock.h"
#include "platform/MessageDialog.h"
#include "platform/ScratchFolder.h"
#include "settings/ControllerAssignment.h"
#include "settings/RegistryStore.h"
#include "support/ScratchConfig.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::ScratchFolder;
using Kind = ControllerAssignment::MessageKind;

// Keeps the commands in the order they came and reports success without touching a file. The name
// is copied, so the caller's text need not outlive the call.
struct RecordingFiles : ModuleFileHost {
  bool moduleFileCommand(ModuleBase*, int32_t, ModuleFileCommand command,
                         const char* name) override {
    commands.push_back(command);
    lastName = name;
    return true;
  }
  std::vector<ModuleFileCommand> commands;
  std::string lastName;
};

struct Answering : platform::MessageDialog {
  explicit Answering(Answer a) : answer(a) {}
  Answer present(const std::string& caption, const std::string& text, Kind) override {
    // The parameters hide the members of the same names, so this-> is needed to reach the members.
    this->caption = caption;
    this->text = text;
    return answer;
  }
  Answer answer;
  std::string caption, text;
};

class ControllerAssignmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The numbering is static and would carry over from one test to the next, so it is reset
    // before the table is built.
    ControllerAssignment::resetNumbering();
    ecs.buildTable(&cell);
  }
  void setMode(ControllerAssignment::Mode mode) {
    ecs.setValue(0, ControllerAssignment::kMode, mode);
  }
  // The target comes first, because the controller that follows is bound to the parameter waiting
  // at that moment.
  void learn(int32_t parameter, int32_t controller) {
    ecs.setLearnTarget(0, parameter);
    ecs.learnController(0, controller, 64);
  }

  testsupport::ScratchConfig scratch;  // the settings store of this test alone
  RecordingFiles files;
  ParamTable* cell = nullptr;
  // Declared after files, whose address it is given, so the host is constructed before it and
  // destroyed after it.
  ControllerAssignment ecs{&files, "Orbex"};
};

TEST_F(ControllerAssignmentTest, LearnsRePointsAndApplies) {
  setMode(ControllerAssignment::kModeLearn);
  EXPECT_TRUE(ecs.isActive());
  // The mode parameter works like a push button: it reads Off again at once while learning goes
  // on. isActive() is what tells the state.
  EXPECT_EQ(ecs.value(0, ControllerAssignment::kMode), ControllerAssignment::kModeOff);
  learn(44, 7);
  EXPECT_EQ(ecs.controllerOf(0), 7);
  EXPECT_EQ(ecs.targetOf(0), 44);

  const ControllerAssignment::Assignment found = ecs.lookup(0, 7, 127);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.parameter, 44);
  EXPECT_EQ(found.kind, Kind::Absolute);
  EXPECT_FALSE(ecs.lookup(1, 7, 127).found);  // another channel

  // Controller 7 already has a pair, so that pair gets the new target and no second one is added;
  // -1 marks an unused place.
  learn(45, 7);
  EXPECT_EQ(ecs.targetOf(0), 45);
  EXPECT_EQ(ecs.controllerOf(1), -1);
}

TEST_F(ControllerAssignmentTest, ClearModeRemovesAndClosesTheGap) {
  setMode(ControllerAssignment::kModeLearn);
  learn(44, 7);
  learn(45, 8);
  learn(46, 9);
  setMode(ControllerAssignment::kModeClear);
  EXPECT_TRUE(ecs.isClearMode());
  // In clear mode naming the parameter is enough and no controller is awaited. The pairs behind it
  // move down one place, so 8 and 9 end up at 0 and 1.
  ecs.setLearnTarget(0, 44);
  EXPECT_EQ(ecs.controllerOf(0), 8);
  EXPECT_EQ(ecs.controllerOf(1), 9);
  EXPECT_EQ(ecs.controllerOf(2), -1);
  EXPECT_EQ(ecs.targetOf(127), -1);
}

TEST_F(ControllerAssignmentTest, NrpnNumbersAndIncrementSpeed) {
  setMode(ControllerAssignment::kModeLearn);
  ecs.setLearnTarget(0, 30);
  // Controllers 99 and 98 carry the high and low seven bits of an NRPN number: 1 * 128 + 2 = 130.
  // The increment on 96 then stores 130 as the controller.
  ecs.learnController(0, 99, 1);  // selects numbers only
  ecs.learnController(0, 98, 2);
  EXPECT_EQ(ecs.controllerOf(0), -1);
  ecs.learnController(0, 96, 0);
  EXPECT_EQ(ecs.controllerOf(0), 130);

  // The speed depends on the time between steps, so the test moves the clock itself.
  platform::ManualClock clock;
  clock.set(1000);
  EXPECT_FLOAT_EQ(ecs.lookup(0, 96, 0).speed, 0.0f);  // first of a run
  clock.advance(10);
  const ControllerAssignment::Assignment fast = ecs.lookup(0, 96, 0);
  EXPECT_EQ(fast.kind, Kind::Increment);
  // After 10 ms the formula given below would exceed 1, since 25/10 = 2.5, and the speed is held
  // at 1.
  EXPECT_FLOAT_EQ(fast.speed, 1.0f);
  clock.advance(400);
  // Turning from increment to decrement does not start a new run: the speed follows from the 400
  // ms gap instead of being 0.
  const ControllerAssignment::Assignment slow = ecs.lookup(0, 97, 0);
  EXPECT_EQ(slow.kind, Kind::Decrement);
  EXPECT_NEAR(slow.speed, 0.0001733f, 1e-6f);  // ((25/400 - 0.05) * 1.0526316)^2
}

TEST_F(ControllerAssignmentTest, BadChannelsAndAFullTableLearnNothing) {
  setMode(ControllerAssignment::kModeLearn);
  ecs.setLearnTarget(0, 10);
  ecs.learnController(16, 7, 0);
  ecs.learnController(0, 70000, 0);
  EXPECT_EQ(ecs.controllerOf(0), -1);
  // The controllers from 1000 up are all different and fill every pair without touching controller
  // 5, so the next assignment finds no room and is dropped.
  for (int32_t k = 0; k < ControllerAssignment::kPairCount; ++k) ecs.assign(k + 1000, 0, k);
  ecs.assign(5, 0, 200);
  EXPECT_FALSE(ecs.lookup(0, 5, 0).found);
}

TEST_F(ControllerAssignmentTest, RegistryCopyAndCommands) {
  setMode(ControllerAssignment::kModeLearn);
  learn(44, 7);
  setMode(ControllerAssignment::kModeOff);  // saves
  EXPECT_FALSE(ecs.isActive());

  ParamTable* otherCell = nullptr;
  ControllerAssignment next(&files, "Orbex");
  next.buildTable(&otherCell);
  // The second table shares the product name and so the registry entry, which is how it finds the
  // pair saved by the first.
  next.setValue(0, ControllerAssignment::kOnOff, 1);  // loads
  EXPECT_TRUE(next.isLoaded());
  EXPECT_EQ(next.controllerOf(0), 7);
  EXPECT_TRUE(next.isActive());

  // These two modes go to the file host, not to the registry.
  setMode(ControllerAssignment::kModeSave);
  setMode(ControllerAssignment::kModeLoad);
  EXPECT_EQ(files.commands,
            (std::vector<ModuleFileCommand>{ModuleFileCommand::Save, ModuleFileCommand::Load}));
  EXPECT_EQ(files.lastName, "ECS");
}

TEST_F(ControllerAssignmentTest, ClearAllAsksFirst) {
  setMode(ControllerAssignment::kModeLearn);
  learn(44, 7);
  {
    Answering no(platform::MessageDialog::Answer::No);
    // The override lasts until the inner scope ends, so the second dialog is installed only after
    // the first is gone.
    platform::MessageDialog::ScopedOverride use(no);
    setMode(ControllerAssignment::kModeClearAll);
    EXPECT_EQ(no.caption, "Clear ECS");
    EXPECT_EQ(ecs.controllerOf(0), 7);
  }
  Answering yes(platform::MessageDialog::Answer::Yes);
  platform::MessageDialog::ScopedOverride use(yes);
  setMode(ControllerAssignment::kModeClearAll);
  EXPECT_EQ(ecs.controllerOf(0), -1);
  EXPECT_EQ(ecs.value(0, ControllerAssignment::kMode), ControllerAssignment::kModeOff);
}

TEST_F(ControllerAssignmentTest, LowerCaseHexDecodesAsZeros) {
  RegistryStore registry;
  // The entry's name is the product name followed by ECS. Lower-case letters count as zero digits,
  // so "ab" becomes the single byte 0 and not 0xAB, and the table stays off.
  registry.writeString("OrbexECS", "ab");
  ecs.loadFromRegistry();
  EXPECT_EQ(ecs.value(0, ControllerAssignment::kOnOff), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(registry.readHexRecord("OrbexECS", bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{0});
}

}  // namespace
