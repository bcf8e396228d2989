// The editor in a real X11 window under the test's own Xvfb, through the binary interface of
// the built plug-in: the host's window holds the editor's child window, xdotool's clicks and
// drags on the controls reach the host as automation inside edit brackets, host changes are
// redrawn at the next idle, the list menu opens its own window, and the page area switches
// pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/ScratchConfig.h"
#include "vst/EditorSnapshot.h"
#include "x11/EditRecords.h"
#include "x11/EditorWindowHost.h"
#include "x11/X11TestEnvironment.h"

namespace {

using x11test::EditorArea;
using x11test::xdotool;

// Controls of the main page.
constexpr EditorArea kFilterCutoffKnob{112, 153, 25, 25};
constexpr EditorArea kOsc1FreerunSwitch{57, 50, 12, 12};
constexpr EditorArea kOsc1Wave1Menu{72, 19, 54, 13};
constexpr EditorArea kSecondPageArea{50, 236, 270, 30};
// The area of the second page that shows the main page again.
constexpr EditorArea kMainPageArea{0, 0, 724, 90};

// Page background without a control: a right click there opens the zoom menu.
constexpr int kBackgroundX = 10, kBackgroundY = 130;

constexpr int kPopupTimeoutMilliseconds = 3000;

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    X11TEST_REQUIRE_DISPLAY();
    std::string error;
    ASSERT_TRUE(host.start(error)) << error;
    ASSERT_TRUE(host.openEditor());
    host.idle(4);
    parkPointer();
  }

  VstInt32 parameter(const char* name) {
    const VstInt32 index = host.plugin().findParameter(name);
    EXPECT_GE(index, 0) << name;
    return index;
  }
  // A host change, drawn, and the records cleared for the gesture to come.
  void setFromHost(VstInt32 index, float value) {
    host.plugin().setParameter(index, value);
    host.idle(4);
    host.plugin().host().clearRecords();
  }
  // The pointer away from the editor, so nothing on it shows a hover.
  void parkPointer() {
    host.idleWhile([] { xdotool({"mousemove", "1200", "1000"}); });
  }

  testsupport::ScratchConfig config;
  x11test::EditorWindowHost host;
};

TEST_F(EditorWindow, IsOneChildWindowOfTheHostWindowShowingTheSkin) {
  EXPECT_EQ(host.width(), 724);
  EXPECT_EQ(host.height(), 266);
  EXPECT_EQ(host.childWindowCount(), 1);
  EXPECT_TRUE(host.plugin().hasFlag(effFlagsHasEditor));
  const std::vector<uint32_t> shown = host.pixels(host.visibleArea());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(std::count(shown.begin(), shown.end(), shown.front()),
            static_cast<std::ptrdiff_t>(shown.size()))
      << "the window shows one colour only";
}

TEST_F(EditorWindow, KnobDragIsAutomatedInsideAnEditBracket) {
  const VstInt32 cutoff = parameter("Filter Cutoff");
  ASSERT_EQ(host.plugin().dispatch(effSetEditKnobMode, 0, 2), 1);  // linear: 240 px per range
  setFromHost(cutoff, 0.1f);
  const float start = host.plugin().getParameter(cutoff);
  const std::string x = host.screenX(kFilterCutoffKnob.centreX());
  host.idleWhile([&] {
    xdotool({"mousemove", x, host.screenY(kFilterCutoffKnob.centreY()), "mousedown", "1", "sleep",
             "0.2", "mousemove", x, host.screenY(kFilterCutoffKnob.centreY() - 30), "sleep", "0.2",
             "mousemove", x, host.screenY(kFilterCutoffKnob.centreY() - 60), "sleep", "0.2",
             "mouseup", "1"});
  });
  const float reached = host.plugin().getParameter(cutoff);
  EXPECT_NEAR(reached, start + 0.25f, 0.02f);
  float automated = -1.0f;
  EXPECT_TRUE(
      x11test::automatedInsideEditBracket(host.plugin().host().editSequence(), cutoff, automated));
  // The host hears the value the knob sent; the plug-in keeps it on its parameter's steps.
  EXPECT_NEAR(automated, reached, 1e-3f);
}

TEST_F(EditorWindow, WheelOverAKnobStepsItsParameter) {
  const VstInt32 cutoff = parameter("Filter Cutoff");
  setFromHost(cutoff, 0.5f);
  const float before = host.plugin().getParameter(cutoff);
  host.idleWhile([&] {
    xdotool({"mousemove", host.screenX(kFilterCutoffKnob.centreX()),
             host.screenY(kFilterCutoffKnob.centreY()), "click", "4"});
  });
  const float afterButton = host.plugin().getParameter(cutoff);
  EXPECT_GT(afterButton, before);
  EXPECT_FALSE(host.plugin().host().automateCalls().empty());

  // A host that takes the wheel itself forwards it as the vendor-specific request; it acts at
  // the pointer, which is still over the knob.
  constexpr VstInt32 kWheelRequest = vstFourCharCode('s', 't', 'C', 'A');
  constexpr VstIntPtr kWheelKind = vstFourCharCode('W', 'h', 'e', 'e');
  EXPECT_EQ(host.plugin().vendorSpecific(kWheelRequest, kWheelKind, nullptr, -1.0f), 1);
  host.idle(2);
  EXPECT_LT(host.plugin().getParameter(cutoff), afterButton);
}

TEST_F(EditorWindow, SwitchClickTogglesItsParameterInsideAnEditBracket) {
  const VstInt32 freerun = parameter("Osc 1 Freerun");
  setFromHost(freerun, 0.0f);
  host.click(kOsc1FreerunSwitch.centreX(), kOsc1FreerunSwitch.centreY());
  EXPECT_FLOAT_EQ(host.plugin().getParameter(freerun), 1.0f);
  float automated = -1.0f;
  EXPECT_TRUE(
      x11test::automatedInsideEditBracket(host.plugin().host().editSequence(), freerun, automated));
  EXPECT_FLOAT_EQ(automated, 1.0f);
}

TEST_F(EditorWindow, HostChangeIsRedrawnInTheControlAtTheNextIdle) {
  const VstInt32 cutoff = parameter("Filter Cutoff");
  setFromHost(cutoff, 0.0f);
  const std::vector<uint32_t> knobBefore = host.pixels(kFilterCutoffKnob);
  const std::vector<uint32_t> menuBefore = host.pixels(kOsc1Wave1Menu);
  host.plugin().setParameter(cutoff, 1.0f);
  EXPECT_EQ(host.pixels(kFilterCutoffKnob), knobBefore) << "drawn before the idle call";
  host.idle(3);
  EXPECT_NE(host.pixels(kFilterCutoffKnob), knobBefore);
  EXPECT_EQ(host.pixels(kOsc1Wave1Menu), menuBefore);
}

// The menu's list opens below it as a window of its own; a click on an entry chooses it, and
// Escape closes it without a choice.
TEST_F(EditorWindow, ListMenuOpensItsOwnWindowAndAClickOnAnEntryChoosesIt) {
  const VstInt32 wave = parameter("Osc 1 Wave 1");
  setFromHost(wave, 0.5f);
  const float middle = host.plugin().getParameter(wave);
  const std::string menuX = host.screenX(kOsc1Wave1Menu.centreX());
  const std::string menuY = host.screenY(kOsc1Wave1Menu.centreY());

  struct Choice {
    const char* what;
    bool lastEntry;  // otherwise the first
    float expected;
  };
  for (const Choice& choice :
       {Choice{"last entry", true, 1.0f}, Choice{"first entry", false, 0.0f}}) {
    SCOPED_TRACE(choice.what);
    x11test::PopupWindow popup;
    bool shown = false;
    host.idleWhile([&] {
      xdotool({"mousemove", menuX, menuY, "click", "1"});
      shown = x11test::waitForPopup(popup, kPopupTimeoutMilliseconds);
      if (!shown) return;
      const int entryY = choice.lastEntry ? popup.y + popup.height - 4 : popup.y + 4;
      xdotool({"mousemove", std::to_string(popup.x + popup.width / 2), std::to_string(entryY),
               "click", "1"});
    });
    ASSERT_TRUE(shown);
    EXPECT_GE(popup.y, x11test::kHostWindowY + kOsc1Wave1Menu.y + kOsc1Wave1Menu.height);
    EXPECT_GE(popup.width, kOsc1Wave1Menu.width);
    EXPECT_FLOAT_EQ(host.plugin().getParameter(wave), choice.expected);
    EXPECT_FALSE(x11test::popupShown());
  }

  setFromHost(wave, middle);
  bool shown = false;
  host.idleWhile([&] {
    xdotool({"mousemove", menuX, menuY, "click", "1"});
    x11test::PopupWindow popup;
    shown = x11test::waitForPopup(popup, kPopupTimeoutMilliseconds);
    if (shown) xdotool({"key", "Escape"});
  });
  ASSERT_TRUE(shown);
  EXPECT_FALSE(x11test::popupShown());
  EXPECT_FLOAT_EQ(host.plugin().getParameter(wave), middle);
  EXPECT_TRUE(host.plugin().host().automateCalls().empty());
}

TEST_F(EditorWindow, ClickOutsideTheListClosesItWithoutAChoice) {
  const VstInt32 wave = parameter("Osc 1 Wave 1");
  setFromHost(wave, 0.5f);
  const float before = host.plugin().getParameter(wave);
  bool shown = false;
  host.idleWhile([&] {
    xdotool({"mousemove", host.screenX(kOsc1Wave1Menu.centreX()),
             host.screenY(kOsc1Wave1Menu.centreY()), "click", "1"});
    x11test::PopupWindow popup;
    shown = x11test::waitForPopup(popup, kPopupTimeoutMilliseconds);
    if (shown) xdotool({"mousemove", "1200", "1000", "click", "1"});
  });
  ASSERT_TRUE(shown);
  EXPECT_FALSE(x11test::popupShown());
  EXPECT_FLOAT_EQ(host.plugin().getParameter(wave), before);
}

TEST_F(EditorWindow, PageAreaShowsTheSecondPageAndTheTopAreaTheMainPageAgain) {
  const std::vector<uint32_t> mainPage = host.pixels(host.visibleArea());
  host.click(kSecondPageArea.centreX(), kSecondPageArea.centreY());
  parkPointer();
  const std::vector<uint32_t> secondPage = host.pixels(host.visibleArea());
  EXPECT_NE(secondPage, mainPage);
  host.click(kMainPageArea.centreX(), kMainPageArea.centreY());
  parkPointer();
  EXPECT_EQ(host.pixels(host.visibleArea()), mainPage);
}

// The zoom menu's "200 %": the editor asks the host for twice its size, shows the skin at that
// size (as the offscreen snapshot draws it), and the knobs work at their doubled places.
TEST_F(EditorWindow, AtTwoHundredPercentTheWindowMatchesTheSnapshotAndKnobsStillTurn) {
  bool shown = false;
  host.idleWhile([&] {
    xdotool({"mousemove", host.screenX(kBackgroundX), host.screenY(kBackgroundY), "click", "3"});
    x11test::PopupWindow popup;
    shown = x11test::waitForPopup(popup, kPopupTimeoutMilliseconds);
    if (shown)  // the last of "100 %", "150 %", "200 %"
      xdotool({"mousemove", std::to_string(popup.x + popup.width / 2),
               std::to_string(popup.y + popup.height - 4), "click", "1"});
  });
  ASSERT_TRUE(shown);
  ASSERT_TRUE(host.followSizeRequest());
  host.idle(4);
  EXPECT_EQ(host.width(), 2 * 724);
  EXPECT_EQ(host.height(), 2 * 266);
  EXPECT_EQ(host.childWindowSize(), std::make_pair(host.width(), host.height()));
  const std::vector<uint32_t> shownPixels = host.pixels(host.visibleArea());
  ASSERT_FALSE(shownPixels.empty());
  EXPECT_NE(std::count(shownPixels.begin(), shownPixels.end(), shownPixels.front()),
            static_cast<std::ptrdiff_t>(shownPixels.size()));

  constexpr double kZoom = 2.0;
  const VstInt32 cutoff = parameter("Filter Cutoff");
  ASSERT_EQ(host.plugin().dispatch(effSetEditKnobMode, 0, 2), 1);
  setFromHost(cutoff, 0.1f);
  const float start = host.plugin().getParameter(cutoff);
  const std::string x = host.screenX(kFilterCutoffKnob.centreX(), kZoom);
  host.idleWhile([&] {
    xdotool({"mousemove", x, host.screenY(kFilterCutoffKnob.centreY(), kZoom), "mousedown", "1",
             "sleep", "0.2", "mousemove", x, host.screenY(kFilterCutoffKnob.centreY() - 60, kZoom),
             "sleep", "0.2", "mouseup", "1"});
  });
  // 60 layout pixels are 120 on the screen: a quarter of the range either way.
  EXPECT_NEAR(host.plugin().getParameter(cutoff), start + 0.25f, 0.02f);

  host.closeEditor();
  EditorSnapshot request;
  request.zoomPercent = 200;
  host.plugin().vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, &request, 0.0f);
  EXPECT_EQ(request.width, host.width());
  EXPECT_EQ(request.height, host.height());
}

}  // namespace
