// Switches, grid, numeric display, value spinner, list and preset menus, the wheel over each
// kind of control, and the page areas.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/EditorRig.h"
#include "editor/GridSelector.h"
#include "editor/NumericDisplay.h"
#include "editor/PresetMenu.h"
#include "gui/MouseButtons.h"
#include "modules/PresetFileList.h"
#include "support/ScratchConfig.h"

namespace {

// The scratch configuration is declared ahead of the rig, so it exists before the rig is
// constructed and outlives it.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.open(); }
  // Puts a control into a known state as a host would. The idle call lets the editor work off its
  // queued refresh, and clearing the requests leaves only those of the gesture that follows.
  void hostSets(int32_t tag, float value) {
    rig.plugin().setParameter(tag, value);
    rig.editor().idle();
    EditorRig::clearRequests();
  }
  int32_t valueOf(int32_t tag) { return rig.plugin().getParameterValue(tag); }

  testsupport::ScratchConfig config;
  EditorRig rig;
};

TEST_F(ControlsTest, StateSwitchWrapsAroundItsFourValues) {
  const CPoint at = EditorRig::centre(TestEditor::kSwitchRect);
  // 1.0 is the top value, 3, so the first left click has to wrap to 0. Right clicks step the other
  // way: 0 wraps to 3, then goes to 2.
  hostSets(TestEditor::kSwitchTag, 1.0f);
  rig.window().click(at, kLButton);
  EXPECT_EQ(valueOf(TestEditor::kSwitchTag), 0);
  rig.window().click(at, kRButton);
  EXPECT_EQ(valueOf(TestEditor::kSwitchTag), 3);
  rig.window().click(at, kRButton);
  EXPECT_EQ(valueOf(TestEditor::kSwitchTag), 2);
  rig.window().click(at, kLButton);
  EXPECT_EQ(valueOf(TestEditor::kSwitchTag), 3);
}

TEST_F(ControlsTest, GridClickSendsTheCellAndTheValueLightsItsCell) {
  const CRect& r = TestEditor::kGridRect;  // four cells of 31 x 12
  // The point lies 72 pixels from the left edge, inside cell 2, which covers 62 to 92. Counting
  // from 0, cell 2 of 0..3 is sent as 2/3.
  rig.window().click(CPoint(r.left + 2 * 31 + 10, r.top + 5));
  EXPECT_NEAR(rig.plugin().getParameter(TestEditor::kGridTag), 2.0f / 3.0f, 1e-6);
  EXPECT_EQ(valueOf(TestEditor::kGridTag), 2);

  auto* grid = dynamic_cast<GridSelector*>(rig.editor().link(TestEditor::kGridTag).control());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->selectedCell(1.0f / 3.0f), 1);
  EXPECT_EQ(grid->selectedCell(1.0f), 3);
  // Cell 3 starts at 3 x 31 = 93 and ends where the next would start, at 124.
  EXPECT_EQ(grid->cellRect(3), CRect(r.left + 93, r.top, r.left + 124, r.top + 12));
}

TEST_F(ControlsTest, NumericDisplayFormatsPlainAndSemitoneForms) {
  auto* display =
      dynamic_cast<NumericDisplay*>(rig.editor().link(TestEditor::kNumericTag).control());
  ASSERT_NE(display, nullptr);
  struct Case {
    int32_t semitones;
    float value;
    const char* text;
  };
  // The value 0..1 is first spread over -1..1: 0.625 becomes 0.25, shown plainly as 0.2500. With a
  // range of 12 semitones it is 0.25 x 12 = 3 semitones, "3:00"; with 24, 0.51 becomes 0.02 x 24 =
  // 0.48, which is 48 cents, "0:48".
  const Case cases[] = {
      {0, 0.625f, "0.2500"}, {0, 0.0f, "-1.0000"}, {12, 0.625f, "3:00"},
      {12, 0.0f, "-12:00"},  {12, 0.5f, "0:00"},   {24, 0.51f, "0:48"},
  };
  for (const Case& c : cases) {
    display->setSemitoneRange(c.semitones);
    EXPECT_EQ(display->displayText(c.value), c.text) << c.semitones << " " << c.value;
  }
}

// In the plain form the drag is proportional: 30 of 300 pixels adds 0.1 to 0.5, and 0.6 reads back
// as 2000. In the semitone form the distance first goes through a curve that steepens, so 45
// pixels make 60 cents, or 0.025 of the range, and 0.525 reads back as 500.
TEST_F(ControlsTest, NumericDisplayDragsFromItsMiddle) {
  auto* display =
      dynamic_cast<NumericDisplay*>(rig.editor().link(TestEditor::kNumericTag).control());
  ASSERT_NE(display, nullptr);
  const CRect& r = TestEditor::kNumericRect;
  const CPoint middle(r.left + r.width() / 2, r.top + r.height() / 2);
  hostSets(TestEditor::kNumericTag, 0.5f);
  rig.window().drag(middle, CPoint(middle.x, middle.y - 30));  // 30 of 300 pixels
  EXPECT_NEAR(valueOf(TestEditor::kNumericTag), 2000, 1);

  display->setSemitoneRange(12);
  hostSets(TestEditor::kNumericTag, 0.5f);
  rig.window().drag(middle, CPoint(middle.x, middle.y - 45));  // 2 x 45 - 30 = 60 cents
  EXPECT_NEAR(valueOf(TestEditor::kNumericTag), 500, 1);       // 60 / 2400 of the range
  // Farther out the slope is steeper: 130 pixels give 610 cents at 16 per pixel, 90 give 210 at 4
  // per pixel. The direction is dropped here, as -90 yields a positive result.
  EXPECT_EQ(NumericDisplay::acceleratedCents(130), 16 * 130 - 1470);
  EXPECT_EQ(NumericDisplay::acceleratedCents(-90), 4 * 90 - 150);
}

TEST_F(ControlsTest, SpinnerArrowStepsOncePerClickAndRepeatsWhileHeld) {
  const CRect& r = TestEditor::kSpinnerRect;
  const CPoint up(r.left + 55, r.top + 7);
  const CPoint down(r.left + 42, r.top + 7);
  hostSets(TestEditor::kSpinnerTag, 0.0f);  // "Precision" 90..100
  rig.window().click(up);
  EXPECT_EQ(valueOf(TestEditor::kSpinnerTag), 91);
  rig.window().click(up);
  EXPECT_EQ(valueOf(TestEditor::kSpinnerTag), 92);
  rig.window().click(down);
  EXPECT_EQ(valueOf(TestEditor::kSpinnerTag), 91);

  // The value is 91 before the press. One step would only reach 92, so 93 needs at least one
  // repeat during the hold; just a lower bound is checked because the number of repeats depends on
  // timing.
  rig.window().press(up);
  rig.window().hold(600);
  rig.window().release();
  rig.window().run();
  EXPECT_GE(valueOf(TestEditor::kSpinnerTag), 93);  // about one more step per 200 ms
}

TEST_F(ControlsTest, WheelStepsSwitchesSpinnersAndGridsButNotTextOrFileButtons) {
  hostSets(TestEditor::kSwitchTag, 0.0f);
  EXPECT_TRUE(rig.window().wheel(EditorRig::centre(TestEditor::kSwitchRect), 1.0f));
  EXPECT_EQ(valueOf(TestEditor::kSwitchTag), 1);

  hostSets(TestEditor::kSpinnerTag, 0.0f);
  EXPECT_TRUE(rig.window().wheel(EditorRig::centre(TestEditor::kSpinnerRect), 1.0f));
  EXPECT_EQ(valueOf(TestEditor::kSpinnerTag), 91);

  // The steps above may have left requests behind, so they are cleared before checking that the
  // file button sends none. The wheel call still returns true there, although nothing changes.
  EditorRig::clearRequests();
  EXPECT_TRUE(rig.window().wheel(EditorRig::centre(TestEditor::kImportRect), 1.0f));
  EXPECT_TRUE(EditorRig::requests().empty());
  char path[320] = {};
  rig.plugin().getParameterText(TestEditor::kImportTag, path, sizeof path);
  EXPECT_STREQ(path, "");
}

TEST_F(ControlsTest, ListMenuChoiceSendsTheItemWithinAnEdit) {
  // The answer has to be set before the click, since the click is what opens the menu.
  rig.window().answerNextPopup(3);
  rig.window().click(EditorRig::centre(TestEditor::kListMenuRect));
  // Stops the test here if no menu opened, because back() on an empty list is undefined.
  ASSERT_FALSE(rig.window().popups().empty());
  EXPECT_EQ(rig.window().popups().back().items.size(), 6u);  // "LFO 1 Wave" 0..5
  EXPECT_EQ(valueOf(TestEditor::kListMenuTag), 3);
  EXPECT_TRUE(automationIsBracketed(EditorRig::requests()));
}

TEST_F(ControlsTest, PageAreasSwitchBetweenThePages) {
  EXPECT_FALSE(rig.editor().secondPageShown());
  rig.window().click(EditorRig::centre(TestEditor::kMainAreaRect));
  EXPECT_TRUE(rig.editor().secondPageShown());
  // This point is clicked while the second page is showing and has to lead back to the first.
  rig.window().click(CPoint(300, 40));
  EXPECT_FALSE(rig.editor().secondPageShown());
}

// A preset menu over a folder of three programs.
class PresetMenuTest : public ::testing::Test {
 protected:
  // The files must exist before readDirectory scans the folder, and init must have given the list
  // its extension by then. One byte of content is enough, as these tests look at names only.
  void SetUp() override {
    folder = config.path() + "/programs";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    for (const char* name : {"Alpha", "Beta", "Gamma"})
      std::ofstream(folder + "/" + name + ".fxp") << "x";
    list.init(24, "empty", {"fxp"});
    list.readDirectory(folder.c_str(), false);
    menu = new PresetMenu(CRect(0, 0, 104, 15), nullptr, 69, nullptr, &list);
  }
  // The menu was given a pointer to list, so it is released here, before the fixture's members are
  // destroyed.
  void TearDown() override { menu->forget(); }

  testsupport::ScratchConfig config;
  std::string folder;
  PresetFileList list;
  PresetMenu* menu = nullptr;
};

// Entries appear without their ".fxp" ending, and the index passed to refill is both the current
// entry and the checked one.
TEST_F(PresetMenuTest, ListsTheNamesWithTheCurrentOneChecked) {
  ASSERT_EQ(list.count(), 3);
  menu->refill(1);
  ASSERT_EQ(menu->getNbEntries(), 3);
  EXPECT_STREQ(menu->getEntry(0), "Alpha");
  EXPECT_STREQ(menu->getEntry(2), "Gamma");
  EXPECT_EQ(menu->getCurrent(), 1);
  EXPECT_TRUE(menu->isCheckEntry(1));
  EXPECT_FALSE(menu->isCheckEntry(0));
}

TEST_F(PresetMenuTest, AnIndexPastTheListShowsNoEntries) {
  // The last valid index is 2; 5 is not pulled back to it but leaves the menu empty.
  menu->refill(5);
  EXPECT_EQ(menu->getNbEntries(), 0);
}

TEST_F(PresetMenuTest, AnEmptyListShowsThePlaceholder) {
  PresetFileList empty;
  empty.init(24, "empty", {"fxp"});
  auto* none = new PresetMenu(CRect(0, 0, 104, 15), nullptr, 69, nullptr, &empty);
  // Index 0 is past the end of an empty list too, yet here the menu gets one placeholder entry
  // instead of none. TearDown releases only the fixture's own menu, so this one is released by
  // hand.
  none->refill(0);
  ASSERT_EQ(none->getNbEntries(), 1);
  EXPECT_STREQ(none->getEntry(0), "- - -");
  none->forget();
}

}  // namespace
