// The layout table and the skin drawn from it: pictures at their sizes, controls and labels
// inside their pages, labels beside and never over controls.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/OrbexLayout.h"
#include "gui/BitmapResources.h"
#include "gui/SkinImage.h"

using namespace orbex_layout;

namespace {

// Both pages share this size at 100 %; positions in the table are relative to the page's top left
// corner.
const CRect kPageRect(0, 0, 724, 266);

// Names a row in failure messages; a row without a label is named by its tag alone.
std::string describe(const LayoutRow& row) {
  return "tag " + std::to_string(row.tag) +
         (row.label ? std::string(" \"") + row.label + "\"" : "");
}

// What the skin prints on a page: every label box and every section title box.
struct PrintedBox {
  CRect box;
  std::string what;
};
// Labels and titles go into one list, so the overlap test also compares a title with a label. An
// empty label box means that the row prints nothing.
std::vector<PrintedBox> printedBoxes(PageId page) {
  std::vector<PrintedBox> boxes;
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    if (row.page == page && !labelBox(row).isEmpty())
      boxes.push_back({labelBox(row), "label of " + describe(row)});
  }
  for (size_t k = 0; k < kSectionCount; ++k) {
    // The title is tested for null before a string is built from it, which a null pointer would
    // not allow.
    if (kSections[k].page == page && kSections[k].title)
      boxes.push_back({kSections[k].titleBox, std::string("title ") + kSections[k].title});
  }
  return boxes;
}

// The pointers lead into the layout table itself, so they stay valid after the function returns.
std::vector<const LayoutRow*> controlsOn(PageId page) {
  std::vector<const LayoutRow*> rows;
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    if (kLayoutRows[k].page == page && kLayoutRows[k].hasControl()) rows.push_back(&kLayoutRows[k]);
  }
  return rows;
}

}  // namespace

TEST(OrbexLayout, TagsAreDistinctHostEntriesAndControlsLieInsideTheirPage) {
  std::set<int32_t> tags;
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    // insert() answers false in its second member when the tag is already in the set.
    EXPECT_TRUE(tags.insert(row.tag).second) << describe(row) << " appears twice";
    EXPECT_GE(row.tag, 0);
    // The same 97 as the editor's tag count, so tags run from 0 to 96.
    EXPECT_LT(row.tag, 97);
    // Rows without a control still had their tags checked above; only the place checks are
    // skipped.
    if (!row.hasControl()) continue;
    EXPECT_FALSE(row.rect().isEmpty()) << describe(row);
    // Cutting to the page changes a rectangle that sticks out: one from 700 to 740 would end at
    // 724 and no longer equal itself.
    EXPECT_EQ(row.rect().intersection(kPageRect), row.rect())
        << describe(row) << " leaves its page";
  }
}

TEST(OrbexLayout, EveryRowPictureHasTheRowsSizeAndFrames) {
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    if (!row.bitmapId) continue;
    const SkinPicture* picture = findSkinPicture(row.bitmapId);
    ASSERT_NE(picture, nullptr) << describe(row);
    // A knob's picture is a grid of square frames, while its row is one frame wide, so the
    // stacked-frames rule below does not apply to it.
    if (row.kind == ControlKind::kKnob) {
      EXPECT_EQ(row.width, kKnobFrameSize);
      EXPECT_EQ(picture->width, kKnobFrameSize * kKnobStripColumns);
      EXPECT_EQ(picture->height, kKnobFrameSize * kKnobStripRows);
      EXPECT_EQ(kKnobStripColumns * kKnobStripRows, kKnobFrameCount);
      continue;
    }
    // One frame per state (switches), off and on halves (grid, indicators), or the whole.
    EXPECT_EQ(row.width, picture->width) << describe(row);
    // Frames stand one above the other: a row 12 high with 3 frames needs a picture 36 high.
    EXPECT_EQ(row.height * picture->frames, picture->height) << describe(row);
  }
}

TEST(OrbexLayout, EmbeddedPicturesHaveTheirSizesAtOneAndTwoTimes) {
  for (size_t k = 0; k < kSkinPictureCount; ++k) {
    const SkinPicture& picture = kSkinPictures[k];
    for (int32_t scale : {1, 2}) {
      const EmbeddedPicture png = findEmbeddedPicture(picture.id, scale);
      ASSERT_NE(png.data, nullptr) << "picture " << picture.id << " at " << scale << "x";
      int32_t width = 0, height = 0;
      // The size comes from the embedded PNG, not from the table, so a picture exported at the
      // wrong scale is caught. A 30 x 40 entry needs 60 x 80 pixels at 2x.
      ASSERT_TRUE(readPngSize(png.data, png.size, width, height)) << picture.id;
      EXPECT_EQ(width, picture.width * scale) << "picture " << picture.id << " at " << scale << "x";
      EXPECT_EQ(height, picture.height * scale)
          << "picture " << picture.id << " at " << scale << "x";
    }
  }
}

TEST(OrbexLayout, LabelsAndTitlesStayInTheirPageClearOfControlsEachOtherAndTheVersion) {
  // Each page is checked by itself, since boxes at the same place on different pages never meet.
  for (PageId page : {PageId::kMain, PageId::kSecond}) {
    const auto boxes = printedBoxes(page);
    for (size_t a = 0; a < boxes.size(); ++a) {
      const PrintedBox& printed = boxes[a];
      EXPECT_EQ(printed.box.intersection(kPageRect), printed.box)
          << printed.what << " leaves the page";
      // Only the second page has to keep the version area free.
      EXPECT_FALSE(printed.box.intersects(kVersionArea) && page == PageId::kSecond)
          << printed.what << " covers the version";
      for (const LayoutRow* row : controlsOn(page)) {
        EXPECT_FALSE(printed.box.intersects(occupiedArea(*row)))
            << printed.what << " lies over " << describe(*row);
      }
      // Starting after a takes each pair once and never compares a box with itself: 4 boxes give 6
      // pairs.
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        EXPECT_FALSE(printed.box.intersects(boxes[b].box))
            << printed.what << " overlaps " << boxes[b].what;
      }
    }
  }
}

// A label touches the side of its control it is printed on, a gap away.
TEST(OrbexLayout, LabelsStandBesideTheirControls) {
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    const CRect box = labelBox(row);
    if (box.isEmpty()) continue;
    const CRect area = occupiedArea(row);
    // The extra 1 makes a label exactly one gap away overlap. With a gap of 2, a control ending at
    // 50 and a label starting at 52 need the grown edge at 53, as edges that merely meet share no
    // pixel.
    CRect grown(area.left - kLabelGap - 1, area.top - kLabelGap - 1, area.right + kLabelGap + 1,
                area.bottom + kLabelGap + 1);
    EXPECT_TRUE(box.intersects(grown)) << describe(row) << " is not beside its control";
  }
}
