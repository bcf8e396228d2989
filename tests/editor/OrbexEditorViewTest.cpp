// The editor's zoom (menu on the page background, kept for the next editor) and the readout
// of the parameter under the pointer.

#include <gtest/gtest.h>

#include "editor/EditorZoom.h"
#include "editor/OrbexEditorRig.h"
#include "editor/ParameterReadout.h"
#include "gui/CFrame.h"
#include "gui/MouseButtons.h"
#include "settings/RegistryStore.h"

using namespace orbex_layout;

namespace {

// In page coordinates. The zoom tests need this point clear of controls to get the background
// menu, and the readout test hovers here to make the readout go.
const CPoint kEmptyBackground(8, 8);  // left of the oscillator panel: no control

}  // namespace

// One rig serves both openings, so the second reads the scratch store that the first wrote to.
TEST(OrbexEditorZoom, RightClickOnTheBackgroundChoosesAZoomTheNextEditorOpensAt) {
  OrbexEditorRig rig;
  rig.open();
  EXPECT_EQ(rig.window().pixelWidth(), 724);

  // Set before the click, because the menu is asked and answered while the click is handled. The
  // index counts from 0, so 2 picks "200 %".
  rig.window().answerNextPopup(2);
  rig.window().click(kEmptyBackground, kRButton);
  ASSERT_EQ(rig.window().popups().size(), 1u);
  const PopupMenuRequest& menu = rig.window().popups().back();
  EXPECT_EQ(menu.items, (std::vector<std::string>{"100 %", "150 %", "200 %"}));
  // The marks are those the menu was opened with: 100 % is still checked although the zoom is 2.0
  // by now.
  EXPECT_EQ(menu.checked, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rig.editor().getFrame()->getZoom(), 2.0);
  EXPECT_EQ(rig.window().pixelWidth(), 1448);
  EXPECT_EQ(rig.window().pixelHeight(), 532);
  // The store holds whole percent, 200, while the frame's zoom is the factor 2.0.
  int32_t stored = 0;
  EXPECT_TRUE(RegistryStore().readNumber(editor_zoom::kRegistryName, stored));
  EXPECT_EQ(stored, 200);

  rig.close();
  // The size must be right before the editor opens again: 2 x 724 = 1448 by 2 x 266 = 532.
  ERect* size = nullptr;
  ASSERT_TRUE(rig.editor().getRect(&size));
  EXPECT_EQ(size->right - size->left, 1448);
  EXPECT_EQ(size->bottom - size->top, 532);
  rig.open();
  EXPECT_EQ(rig.editor().getFrame()->getZoom(), 2.0);
  EXPECT_EQ(rig.window().pixelWidth(), 1448);
}

TEST(OrbexEditorZoom, ALeftClickOrAClickOnAControlOpensNoZoomMenu) {
  OrbexEditorRig rig;
  rig.open();
  rig.window().click(kEmptyBackground, kLButton);
  rig.window().click(OrbexEditorRig::centreOf(*findRow(11)), kRButton);
  // The zoom menu is recognised by its three entries; a popup of another length is allowed here.
  for (const PopupMenuRequest& popup : rig.window().popups()) EXPECT_NE(popup.items.size(), 3u);
  EXPECT_EQ(rig.editor().getFrame()->getZoom(), 1.0);
}

TEST(OrbexEditorZoom, AStoredZoomThatIsNoChoiceOpensAtOneHundredPercent) {
  OrbexEditorRig rig;
  // Written after the rig has set up its scratch store and before open(), which applies the zoom.
  // 175 lies between two choices, so rounding or clamping to a neighbour would give 1.5 or 2.0,
  // not 1.0.
  RegistryStore().writeNumber(editor_zoom::kRegistryName, 175);
  rig.open();
  EXPECT_EQ(rig.editor().getFrame()->getZoom(), 1.0);
}

// At 150 % the knob under a scaled pointer position still turns (the frame maps it back).
TEST(OrbexEditorZoom, TheWheelStillReachesTheControlUnderThePointer) {
  OrbexEditorRig rig;
  editor_zoom::savePercent(150);
  rig.open();
  const LayoutRow& cutoff = *findRow(11);
  rig.plugin().setParameter(11, 0.5f);
  // Read back instead of taken as 0.5, so any rounding by the plug-in stays out of the comparison.
  const float before = rig.plugin().getParameter(11);
  EXPECT_TRUE(rig.window().wheel(OrbexEditorRig::centreOf(cutoff), 1.0f));
  EXPECT_GT(rig.plugin().getParameter(11), before);
}

TEST(OrbexEditorReadout, HoveringAKnobShowsItsNameAndHostDisplay) {
  OrbexEditorRig rig;
  rig.open();
  ParameterReadout* readout = rig.editor().readout();
  ASSERT_NE(readout, nullptr);
  const LayoutRow& cutoff = *findRow(11);
  rig.window().hover(OrbexEditorRig::centreOf(cutoff));
  ASSERT_TRUE(readout->isShown());
  EXPECT_EQ(readout->nameText(), "Filter Cutoff");
  // rfind with start position 0 can match only at the front, so a result of 0 means "begins with".
  // The readout may carry more text after the host's display.
  EXPECT_EQ(readout->valueText().rfind(rig.display(11), 0), 0u) << readout->valueText();
  // Beside the knob, not over it, and drawn on top of the page.
  EXPECT_FALSE(readout->getViewSize().intersects(cutoff.rect()));

  rig.window().hover(kEmptyBackground);
  EXPECT_FALSE(readout->isShown());
}

TEST(OrbexEditorReadout, GoesWhenADragEndsOffTheControlAndThenShowsTheNewValue) {
  OrbexEditorRig rig;
  rig.open();
  rig.editor().setKnobMode(2);
  ParameterReadout* readout = rig.editor().readout();
  const LayoutRow& resonance = *findRow(12);
  const CPoint centre = OrbexEditorRig::centreOf(resonance);
  // A low start leaves room for the upward drag to raise the value.
  rig.plugin().setParameter(12, 0.2f);
  rig.window().press(centre);
  rig.window().moveTo(CPoint(centre.x, centre.y - 30));
  rig.window().run();
  // Released 30 pixels above the knob: over the page background.
  EXPECT_FALSE(readout->isShown());
  EXPECT_GT(rig.plugin().getParameter(12), 0.2f);

  // The pointer returns without another change, and the text is compared with the display as it is
  // now, so a value kept from before the drag would show up.
  rig.window().hover(centre);
  EXPECT_TRUE(readout->isShown());
  EXPECT_EQ(readout->valueText().rfind(rig.display(12), 0), 0u);
}

// The hovers follow each other with no stop on the background, so the menu itself has to leave the
// readout hidden and the spinner has to bring it back.
TEST(OrbexEditorReadout, HiddenParametersAreNamedAndMenusHaveNoReadout) {
  OrbexEditorRig rig;
  rig.open();
  ParameterReadout* readout = rig.editor().readout();
  rig.window().hover(OrbexEditorRig::centreOf(*findRow(40)));  // a numeric display
  EXPECT_EQ(readout->nameText(), "Mod Amount 1");
  rig.window().hover(OrbexEditorRig::centreOf(*findRow(28)));  // a list menu
  EXPECT_FALSE(readout->isShown());
  // Row positions are relative to their own page, so the second page must be showing before row 94
  // is pointed at.
  rig.editor().togglePage();
  rig.window().hover(OrbexEditorRig::centreOf(*findRow(94)));  // a spinner of a hidden entry
  ASSERT_TRUE(readout->isShown());
  EXPECT_EQ(readout->nameText(), "Pitch Bend Amount");
}

// At 200 % a switch's new state is drawn over its rectangle at twice the layout position.
TEST(OrbexEditorZoom, ControlsAreDrawnAtTwiceTheirPlaceAtTwoHundredPercent) {
  OrbexEditorRig rig;
  editor_zoom::savePercent(200);
  rig.open();
  const LayoutRow& freeRun = *findRow(58);
  // Lets pending drawing finish before the first snapshot, so that a later difference comes from
  // the click.
  rig.editor().idle();
  // Window pixels, not page coordinates: a row at (10, 20) sized 8 x 6 would give left 20, top 40,
  // right 36, bottom 52.
  const CRect doubled(freeRun.x * 2, freeRun.y * 2, (freeRun.x + freeRun.width) * 2,
                      (freeRun.y + freeRun.height) * 2);
  // Copies the pixels row by row, leaving out the right and bottom edges, so two snapshots of one
  // area are equal exactly when the picture is unchanged.
  auto snapshot = [&](const CRect& area) {
    std::vector<uint32_t> pixels;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) pixels.push_back(rig.window().pixel(x, y));
    return pixels;
  };
  const auto before = snapshot(doubled);
  // This comparison needs the two rectangles apart, which holds when the row lies at least its own
  // width from the left edge or its own height from the top.
  const auto elsewhere = snapshot(freeRun.rect());  // the layout position, now another place
  // The click takes the layout position, unlike pixel(), which is read at the doubled one.
  rig.window().click(OrbexEditorRig::centreOf(freeRun));
  rig.editor().idle();
  EXPECT_NE(snapshot(doubled), before);
  EXPECT_EQ(snapshot(freeRun.rect()), elsewhere);
}
