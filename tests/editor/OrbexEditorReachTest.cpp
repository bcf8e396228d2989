// Every control of both pages, worked with the mouse offscreen at 100 % and at 200 %, changes
// what it stands for, as the host reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/ControlLink.h"
#include "editor/EditorZoom.h"
#include "editor/MultiValueControl.h"
#include "editor/OrbexEditorRig.h"
#include "editor/ParamMenu.h"
#include "editor/PresetMenu.h"
#include "gui/CFrame.h"
#include "settings/FileDialogFakes.h"

using namespace orbex_layout;
namespace fs = std::filesystem;

namespace {

// The parameter is the zoom in percent. Gestures use the layout table's coordinates unchanged at
// each zoom.
class ControlReach : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<OrbexEditorRig>();
    // The order is fixed: the rig must exist so that its scratch store receives the percentage,
    // and the zoom must be saved before open() builds the frame. The assertion at the end of SetUp
    // confirms that the frame took it.
    editor_zoom::savePercent(GetParam());  // into the rig's scratch store
    rig_->open();
    // Linear movement: a drag up or down turns every knob the same way.
    rig_->editor().setKnobMode(2);
    ASSERT_EQ(rig_->editor().getFrame()->getZoom(), editor_zoom::scaleOf(GetParam()));
  }

  OrbexEditorRig& rig() { return *rig_; }
  OrbexPlugin& plugin() { return rig_->plugin(); }
  OffscreenWindow& window() { return rig_->window(); }

  void showPage(PageId page) {
    // Toggles only when the wrong page is showing, since togglePage() has no target page of its
    // own.
    if (rig().editor().secondPageShown() != (page == PageId::kSecond)) rig().editor().togglePage();
  }

  // Up when there is room above the value, else down: `pixels` of pointer travel.
  void dragAway(const LayoutRow& row, int32_t pixels) {
    const CPoint from = OrbexEditorRig::centreOf(row);
    // y grows downwards, so -1 moves up and raises the value. Choosing the side by the middle
    // leaves at least half the range ahead, so the drag cannot be lost against an end stop.
    const int32_t direction = plugin().getParameter(row.tag) < 0.5f ? -1 : 1;
    window().drag(from, CPoint(from.x, from.y + direction * pixels));
  }

  // A menu's next entry (wrapping), chosen in its pop-up list.
  void chooseNextEntry(const LayoutRow& row, const COptionMenu& menu) {
    ASSERT_GT(menu.getNbEntries(), 1);
    // The answer is set before the click that opens the pop-up. With three entries, entry 2 wraps
    // to 0; more than one entry is required, or the choice would equal the current one.
    window().answerNextPopup((menu.getCurrent() + 1) % menu.getNbEntries());
    window().click(OrbexEditorRig::centreOf(row));
  }

  void exercise(const LayoutRow& row);
  void exerciseFileButton(const LayoutRow& row);

  std::unique_ptr<OrbexEditorRig> rig_;
  testing_support::ScriptedFileChooser dialogs_;
};

// Reads the value, works the control as its kind requires and compares with what the plug-in then
// reports. Expectations are relative to the starting value because earlier rows may have changed
// it.
void ControlReach::exercise(const LayoutRow& row) {
  const int32_t tag = row.tag;
  const float before = plugin().getParameter(tag);
  const int32_t valueBefore = plugin().getParameterValue(tag);
  const CPoint centre = OrbexEditorRig::centreOf(row);
  switch (row.kind) {
    case ControlKind::kKnob:
    case ControlKind::kNumericDisplay:
      dragAway(row, 40);
      EXPECT_NE(plugin().getParameter(tag), before);
      break;
    case ControlKind::kValueSpinner: {
      ParamInfo info;
      plugin().getParameterInfo(tag, info);
      // Steps up unless the value is already at its maximum, so the click always has a step to
      // make.
      CRect arrow = valueBefore < info.max ? kSpinnerStepUp : kSpinnerStepDown;
      // The arrow rectangles are relative to the spinner's corner, so they are moved to the row's
      // place.
      arrow.offset(row.x, row.y);
      window().click(CPoint((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2));
      EXPECT_EQ(std::abs(plugin().getParameterValue(tag) - valueBefore), 1);
      break;
    }
    case ControlKind::kStateSwitch:
      window().click(centre);
      EXPECT_NE(plugin().getParameterValue(tag), valueBefore);
      break;
    case ControlKind::kGridSelector: {
      const int32_t cellWidth = row.width / row.gridColumns;
      const int32_t next = (valueBefore + 1) % (row.gridColumns * row.gridRows);
      // Clicks the middle of the next cell. In a row 124 pixels wide with 4 columns a cell is 31,
      // so cell 1 is hit 46 pixels from the left. The index moves x alone, which suits a grid of
      // one row.
      window().click(CPoint(row.x + next * cellWidth + cellWidth / 2, centre.y));
      EXPECT_EQ(plugin().getParameterValue(tag), next);
      break;
    }
    case ControlKind::kListMenu:
      chooseNextEntry(row, *rig().editor().link(tag).menu());
      EXPECT_NE(plugin().getParameterValue(tag), valueBefore);
      break;
    case ControlKind::kPresetMenu:
      // A preset menu is found as the tag's secondary view, while a list menu hangs on its link.
      chooseNextEntry(row, *rig().editor().tagViews(tag).secondary);
      EXPECT_NE(plugin().getParameterValue(tag), valueBefore);
      break;
    case ControlKind::kPageArea: {
      const bool secondBefore = rig().editor().secondPageShown();
      window().click(centre);
      // The other page stays in front afterwards, which is why the test calls showPage for each
      // row.
      EXPECT_NE(rig().editor().secondPageShown(), secondBefore);
      break;
    }
    case ControlKind::kCommandButton: {
      // Previous from the last program, next from the first.
      const bool next = row.command == 15;
      const int32_t from = next ? 0 : OrbexEditorRig::kProgramCount - 1;
      plugin().setParameterAutomated(69, rig().positionOf(69, from));
      ASSERT_EQ(plugin().getParameterValue(69), from);
      window().click(centre);
      EXPECT_EQ(plugin().getParameterValue(69), from + (next ? 1 : -1));
      break;
    }
    case ControlKind::kBoundCommand: {
      // Randomizing moves the cutoff, whatever the generation range leaves of it.
      plugin().setParameterValue(92, 100);
      // Read after tag 92 is set, so only the click can account for a difference.
      const float cutoff = plugin().getParameter(OrbexEditorRig::kCutoffTag);
      window().click(centre);
      EXPECT_NE(plugin().getParameter(OrbexEditorRig::kCutoffTag), cutoff);
      break;
    }
    case ControlKind::kFileButton:
      exerciseFileButton(row);
      break;
    case ControlKind::kIndicator:
    case ControlKind::kTextDisplay:
    case ControlKind::kLinkOnly:
      break;  // read-only: followed by the mirror and file tests
  }
  // Lets the editor finish its pending work before the next row is tried.
  rig().editor().idle();
}

void ControlReach::exerciseFileButton(const LayoutRow& row) {
  const CPoint centre = OrbexEditorRig::centreOf(row);
  if (row.tag == 84) {  // import: the program's cutoff arrives
    // Moves the cutoff away first, so the expected value has to come from the file. Program
    // numbers in file names start at 1 and programCutoff counts from 0, hence 2 for "Program
    // 3.fxp".
    plugin().setParameter(OrbexEditorRig::kCutoffTag, 0.05f);
    dialogs_.answers.push_back((rig().presetRoot() / "Program 3.fxp").string());
    window().click(centre);
    EXPECT_NEAR(plugin().getParameter(OrbexEditorRig::kCutoffTag), OrbexEditorRig::programCutoff(2),
                0.01f);
  } else if (row.tag == 85) {  // export: the file appears
    // The name must be new: an existing file would bring up the overwrite question, and finding it
    // afterwards would prove nothing.
    const fs::path exported = rig().scratch() / "exported.fxp";
    dialogs_.answers.push_back(exported.string());
    window().click(centre);
    EXPECT_TRUE(fs::exists(exported));
  } else {  // tuning: the file's name shows in the display beside it
    const fs::path tuning = rig().scratch() / "a432.tun";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // click loads it.
    std::ofstream(tuning) << "note 69=6868.2346\n";
    dialogs_.answers.push_back(tuning.string());
    window().click(centre);
    rig().editor().idle();
    EXPECT_NE(rig().display(70).find("a432.tun"), std::string::npos);
    EXPECT_EQ(rig().editor().tagViews(70).primary->text(), rig().display(70));
  }
  ASSERT_FALSE(dialogs_.requests.empty());
  // The dialog's title ties the request to this row's button.
  EXPECT_EQ(dialogs_.requests.back().title, row.fileDialog->title);
}

}  // namespace

TEST_P(ControlReach, EveryControlOfBothPagesChangesWhatItStandsFor) {
  // One rig serves all rows, so they run in table order on the state left by the rows before them.
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    if (!row.hasControl()) continue;
    // parameterName may be null, and building a string from a null pointer is undefined, so an
    // empty text replaces it.
    SCOPED_TRACE("tag " + std::to_string(row.tag) + " " +
                 (row.parameterName ? row.parameterName : ""));
    showPage(row.page);
    exercise(row);
  }
}

// The generator names the two runs 100Percent and 200Percent.
INSTANTIATE_TEST_SUITE_P(Zooms, ControlReach, ::testing::Values(100, 200),
                         [](const auto& info) { return std::to_string(info.param) + "Percent"; });
