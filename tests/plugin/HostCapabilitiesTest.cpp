// What the framework tells the host about itself: vendor version, capabilities, key strokes,
// the mouse wheel and the output pins, for layouts the product itself never announces.
#include <gtest/gtest.h>

#include <string>

#include "TestPlugin.h"
#include "support/ScratchConfig.h"

namespace {

using plugintest::Hosted;
using plugintest::productSetup;

// SetUp only calls make; the pin test calls open itself, while the capability and wheel tests
// query the object without that call.
class HostCapabilities : public ::testing::Test {
 protected:
  void SetUp() override { hosted.make(productSetup()); }
  // Declared before `hosted`, so it is destroyed after it and the scratch configuration outlives
  // the plug-in object.
  testsupport::ScratchConfig config;
  Hosted<> hosted;
};

TEST_F(HostCapabilities, OutputLabelsNameStereoPairsThenMonoOutputs) {
  hosted->open();
  // Two stereo pairs and two mono outputs make six pins: 0 to 3 belong to the pairs, 4 and 5 are
  // mono. Both pins of a pair share a label, numbered from 00 (pin 3 is in pair 3 / 2 = 1, "S01"),
  // whereas the mono labels count from 01.
  hosted->setOutputCounts(2, 2);
  struct Case {
    int32_t index;
    const char* label;
    VstInt32 flags;
  };
  const VstInt32 stereo = kVstPinIsActive | kVstPinIsStereo;
  const Case cases[] = {{0, "Or S00", stereo},          {1, "Or S00", stereo},
                        {2, "Or S01", stereo},          {3, "Or S01", stereo},
                        {4, "Or M01", kVstPinIsActive}, {5, "Or M02", kVstPinIsActive}};
  for (const Case& c : cases) {
    VstPinProperties pin{};
    ASSERT_TRUE(hosted->getOutputProperties(c.index, &pin)) << c.index;
    EXPECT_STREQ(pin.label, c.label) << c.index;
    EXPECT_EQ(pin.flags, c.flags) << c.index;
  }
  // One stereo pair: every pin carries the product name.
  hosted->setOutputCounts(1, 0);
  // Index 7 lies beyond the two pins of a single pair and still succeeds with the same label and
  // flags.
  for (int32_t index : {0, 1, 7}) {
    VstPinProperties pin{};
    ASSERT_TRUE(hosted->getOutputProperties(index, &pin));
    EXPECT_STREQ(pin.label, "Orbex") << index;
    EXPECT_EQ(pin.flags, stereo) << index;
  }
  EXPECT_FALSE(hosted->getOutputProperties(0, nullptr));
}

TEST(HostCapabilitiesVersion, TheFirstDigitOfTheVersionIsTakenAgainAndAgain) {
  testsupport::ScratchConfig config;
  struct Case {
    const char* version;
    VstInt32 expected;
  };
  // Only the first digit counts, repeated four times: "3.1" gives 3333 and the 1 is dropped.
  // Leading letters are skipped, as in "v9", but a leading 0 is a digit like the others, so "0.9"
  // gives 0 and not 9999.
  const Case cases[] = {{"2.2.2", 2222}, {"3.1", 3333}, {"v9", 9999}, {"", 0}, {"0.9", 0}};
  for (const Case& c : cases) {
    PluginSetup setup = productSetup();
    setup.version = c.version;
    Hosted<> hosted;
    hosted.make(setup);
    EXPECT_EQ(hosted->getVendorVersion(), c.expected) << c.version;
  }
}

TEST_F(HostCapabilities, CanDoAnswersItsTableExactly) {
  struct Case {
    std::string text;
    VstInt32 answer;
  };
  // Unknown texts answer -1, a definite no. The match is exact: a capital first letter or a
  // trailing space is enough to be refused.
  const Case cases[] = {
      {"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1}, {"sendVstEvents", 1},
      {"sendVstMidiEvent", -1}, {"midiProgramNames", 1},    {"receiveVstTimeInfo", -1},
      {"ReceiveVstEvents", -1}, {"receiveVstEvents ", -1},  {"", -1}};
  // Copies each case because canDo takes a writable char pointer, which data() yields only on a
  // non-const string.
  for (Case c : cases) EXPECT_EQ(hosted->canDo(c.text.data()), c.answer) << c.text;
  EXPECT_EQ(hosted->canDo(nullptr), -1);
  EXPECT_TRUE(hosted->keysRequired());
  EXPECT_EQ(hosted->getPlugCategory(), kPlugCategSynth);
}

// Records each wheel distance it is handed and answers with `handles`, which a test can change
// between calls.
class WheelEditor : public AEffEditor {
 public:
  explicit WheelEditor(bool handles) : handles(handles) {}
  bool getRect(ERect** rect) override {
    *rect = nullptr;
    return false;
  }
  bool open(void*) override { return true; }
  void close() override {}
  void idle() override {}
  bool onWheel(float distance) override {
    distances.push_back(distance);
    return handles;
  }
  bool handles;
  std::vector<float> distances;
};

TEST_F(HostCapabilities, TheMouseWheelReachesTheEditorOnlyAsItsOwnRequest) {
  const VstInt32 wheel = vstFourCharCode('s', 't', 'C', 'A');
  const VstIntPtr kind = vstFourCharCode('W', 'h', 'e', 'e');
  EXPECT_EQ(hosted->vendorSpecific(wheel, kind, nullptr, 1.0f), 0);  // no editor

  auto* editor = new WheelEditor(true);
  hosted->setEditor(editor);  // owned by the plug-in from here on
  EXPECT_EQ(hosted->vendorSpecific(wheel, kind, nullptr, -2.0f), 1);
  // One wrong letter in either code must keep the request from the editor; the distances compared
  // below then hold -2 alone.
  EXPECT_EQ(hosted->vendorSpecific(wheel, vstFourCharCode('W', 'h', 'e', 'f'), nullptr, 1.0f), 0);
  EXPECT_EQ(hosted->vendorSpecific(vstFourCharCode('s', 't', 'C', 'B'), kind, nullptr, 1.0f), 0);
  EXPECT_EQ(editor->distances, std::vector<float>{-2.0f});
  editor->handles = false;
  // The editor's own answer is passed back, so a wheel it declines gives 0, the same as having no
  // editor.
  EXPECT_EQ(hosted->vendorSpecific(wheel, kind, nullptr, 3.0f), 0);
}

}  // namespace
