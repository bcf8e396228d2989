// Where the pop-up list goes: below its menu, above when there is no room below, in columns
// when it fits neither way, and never off the screen.
#include <gtest/gtest.h>

#include "gui/PopupPlacement.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;
constexpr int32_t kItemHeight = 15;
constexpr int32_t kColumnWidth = 80;

TEST(PopupPlacement, GoesBelowAboveOrIntoColumnsAndStaysOnTheScreen) {
  struct Case {
    const char* what;
    int32_t items;
    ScreenBox anchor;
    PopupGeometry expected;  // x, y, rows, columns, width, height
  };
  const Case cases[] = {
      {"room below", 30, {100, 100, 154, 113}, {100, 113, 30, 1, 80, 450}},
      {"no room below", 30, {100, 900, 154, 913}, {100, 450, 30, 1, 80, 450}},
      {"past the right edge", 4, {1250, 100, 1280, 113}, {1200, 113, 4, 1, 80, 60}},
      {"fits neither way", 100, {100, 500, 154, 513}, {100, 274, 50, 2, 160, 750}},
      {"more rows than the screen holds", 200, {0, 10, 54, 23}, {0, 19, 67, 3, 240, 1005}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PopupGeometry placed =
        placePopup(c.items, kItemHeight, kColumnWidth, c.anchor, kScreenWidth, kScreenHeight);
    EXPECT_EQ(placed.x, c.expected.x);
    EXPECT_EQ(placed.y, c.expected.y);
    EXPECT_EQ(placed.rows, c.expected.rows);
    EXPECT_EQ(placed.columns, c.expected.columns);
    EXPECT_EQ(placed.width, c.expected.width);
    EXPECT_EQ(placed.height, c.expected.height);
    EXPECT_LE(placed.y + placed.height, kScreenHeight);
    EXPECT_GE(placed.rows * placed.columns, c.items);
  }
}

}  // namespace
