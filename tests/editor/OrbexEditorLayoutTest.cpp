// The product editor's own behaviour: every row built where the table puts it, the
// modulation amount forms, the indicator mirrors, the page switches and the version text.

#include <gtest/gtest.h>

#include "editor/ControlLink.h"
#include "editor/NumericDisplay.h"
#include "editor/OrbexEditorRig.h"
#include "editor/PageContainer.h"
#include "editor/ParamMenu.h"
#include "editor/PresetMenu.h"
#include "gui/CFrame.h"

using namespace orbex_layout;

namespace {

// The control a row made: its link's control, menu, or the tag's registered view.
CControl* controlOf(OrbexEditor& editor, const LayoutRow& row) {
  const ControlLink& link = editor.link(row.tag);
  if (link.control()) return link.control();
  if (link.menu()) return link.menu();
  const TagViews& views = editor.tagViews(row.tag);
  if (views.secondary) return views.secondary;
  return views.primary;
}

}  // namespace

TEST(OrbexEditor, OpenBuildsEveryRowAtItsPlaceOnItsPage) {
  OrbexEditorRig rig;
  rig.open();
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    SCOPED_TRACE("tag " + std::to_string(row.tag));
    if (!row.hasControl()) {
      EXPECT_TRUE(rig.editor().link(row.tag).inUse());
      continue;
    }
    CControl* control = controlOf(rig.editor(), row);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getViewSize(), row.rect());
    EXPECT_EQ(control->getTag(), row.tag);
    const int32_t pageIndex = row.page == PageId::kSecond ? 1 : 0;
    EXPECT_TRUE(rig.editor().page(pageIndex)->isChild(control));
  }
}

struct ModDestinationCase {
  int32_t destination;     // "Mod.Dest." value
  int32_t semitones;       // the amount display's range
  const char* amountText;  // at amount position 0.625
};

class ModDestinationForm : public ::testing::TestWithParam<ModDestinationCase> {};

// Slot 2: its destination chosen in its menu re-forms the display of tag 41 at once.
TEST_P(ModDestinationForm, ChoosingSlotTwosDestinationReformsItsAmount) {
  const ModDestinationCase& c = GetParam();
  OrbexEditorRig rig;
  rig.open();
  rig.plugin().setParameterAutomated(41, 0.625f);
  // Start from another form, so each case shows a change.
  rig.plugin().setParameterAutomated(80, rig.positionOf(80, c.destination == 3 ? 9 : 3));
  const LayoutRow& destinationRow = *findRow(80);
  const ParamMenu* menu = rig.editor().link(80).menu();
  ASSERT_NE(menu, nullptr);
  ParamInfo info;
  rig.plugin().getParameterInfo(80, info);
  rig.window().answerNextPopup(c.destination - info.min);
  rig.window().click(OrbexEditorRig::centreOf(destinationRow));
  EXPECT_EQ(rig.plugin().getParameterValue(80), c.destination);

  auto* amount = static_cast<NumericDisplay*>(rig.editor().link(41).control());
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->semitoneRange(), c.semitones);
  EXPECT_EQ(amount->displayText(amount->entry(0).value), c.amountText);
  // The other slots keep their plain form.
  EXPECT_EQ(static_cast<NumericDisplay*>(rig.editor().link(40).control())->semitoneRange(), 0);
}

INSTANTIATE_TEST_SUITE_P(Destinations, ModDestinationForm,
                         ::testing::Values(ModDestinationCase{9, 12, "3:00"},   // "Main Pitch"
                                           ModDestinationCase{3, 24, "6:00"},   // "Pitch Osc 2"
                                           ModDestinationCase{-1, 0, "0.2500"}  // "- - -"
                                           ));

TEST(OrbexEditor, MirrorsFollowSpreadAndChorusWetWithoutWaitingForIdle) {
  OrbexEditorRig rig;
  rig.open();
  for (auto [source, mirror] : {std::pair{53, 95}, std::pair{54, 96}}) {
    SCOPED_TRACE("tag " + std::to_string(source));
    MultiValueControl* lamp = rig.editor().tagViews(mirror).primary;
    ASSERT_NE(lamp, nullptr);
    rig.plugin().setParameterAutomated(source, 0.0f);
    EXPECT_EQ(lamp->entry(0).value, 0.0f);
    rig.plugin().setParameterAutomated(source, 0.8f);
    EXPECT_FLOAT_EQ(lamp->entry(0).value, rig.plugin().getParameter(mirror));
    EXPECT_GT(lamp->entry(0).value, 0.5f);
  }
}

TEST(OrbexEditor, PageAreasSwitchBetweenThePages) {
  OrbexEditorRig rig;
  rig.open();
  rig.window().click(CPoint(51, 237));  // the main page's area, near its corner
  EXPECT_TRUE(rig.editor().secondPageShown());
  rig.window().click(CPoint(700, 89));  // the second page's top 90 pixels
  EXPECT_FALSE(rig.editor().secondPageShown());
  rig.window().click(CPoint(319, 265));
  EXPECT_TRUE(rig.editor().secondPageShown());
  rig.window().click(CPoint(600, 120));  // below the top band: stays
  EXPECT_TRUE(rig.editor().secondPageShown());
  rig.window().click(CPoint(0, 0));
  EXPECT_FALSE(rig.editor().secondPageShown());
}

// "2.2.2" in white in its box of the second page, which the skin leaves dark (the text is
// anti-aliased, so its strokes are light rather than pure white).
TEST(OrbexEditor, SecondPageShowsTheVersionInWhite) {
  OrbexEditorRig rig;
  rig.open();
  rig.editor().togglePage();
  rig.editor().idle();
  int32_t whitePixels = 0;
  for (int32_t y = kVersionArea.top; y < kVersionArea.bottom; ++y) {
    for (int32_t x = kVersionArea.left; x < kVersionArea.right; ++x) {
      const uint32_t pixel = rig.window().pixel(x, y);
      const uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
      if (red > 170 && green > 170 && blue > 170) ++whitePixels;
    }
  }
  EXPECT_GT(whitePixels, 10);
}
