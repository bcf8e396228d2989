// The option menu: entries and the current one, the pop-up request it opens with, and what a
// choice or Escape does.
#include "GuiRig.h"
#include "gui/CControlListener.h"
#include "gui/COptionMenu.h"
#include "gui/CViewContainer.h"

using namespace gui_test;

namespace {

// Drives an option menu with simulated clicks in an offscreen window, then checks the pop-up
// request the window recorded, the menu's own state and the calls that reached its listener. The
// shared fixture nests a four-entry menu in a page in a frame, so a click passes through two
// changes of coordinates. A test that wants a choice queues the answer before it clicks, because
// the list opens and is answered within the click. Tests of the default style, the entry list, an
// empty menu and drawing build a menu of their own.
class CountingListener : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override {
    ++calls;
    last = control;
  }
  int32_t calls = 0;
  CControl* last = nullptr;
};

class MenuRig : public ::testing::Test {
 protected:
  MenuRig() {
    page = new CViewContainer(CRect(100, 50, 300, 150), &rig.frame());
    menu = new COptionMenu(CRect(10, 20, 90, 36), &listener, 7, nullptr, nullptr,
                           COptionMenu::kCheckStyle);
    for (const char* entry : {"LP12", "LP24", "BP12", "HP12"}) menu->addEntry(entry);
    page->addView(menu);
    rig.frame().addView(page);
  }
  // Frame position (120, 75) is (20, 25) in the page, whose origin is (100, 50), and that lies
  // inside the menu's (10, 20, 90, 36).
  void clickMenu() { rig.window().click(CPoint(120, 75)); }

  FrameRig rig{400, 200};
  CountingListener listener;
  // Neither pointer is released here: the page owns the menu and the frame owns the page, so both
  // go when the rig forgets its frame.
  CViewContainer* page;
  COptionMenu* menu;
};

TEST_F(MenuRig, AChoiceBecomesCurrentAndTellsTheListener) {
  rig.window().answerNextPopup(2);
  clickMenu();
  ASSERT_EQ(rig.window().popups().size(), 1u);
  EXPECT_EQ(menu->getCurrent(), 2);
  EXPECT_FLOAT_EQ(menu->getValue(), 2.0f);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.last, menu);
}

TEST_F(MenuRig, TheRequestCarriesEntriesAnchorCurrentAndFont) {
  menu->setCurrent(1);
  menu->setFont(kFontSmall);
  menu->setFontColor(CColor{10, 20, 30, 255});
  clickMenu();
  ASSERT_EQ(rig.window().popups().size(), 1u);
  const PopupMenuRequest& request = rig.window().popups()[0];
  EXPECT_EQ(request.items, (std::vector<std::string>{"LP12", "LP24", "BP12", "HP12"}));
  EXPECT_EQ(request.current, 1);
  // The menu's (10, 20, 90, 36) moved by the page's origin (100, 50).
  EXPECT_EQ(request.anchor, CRect(110, 70, 190, 86)) << "frame coordinates";
  EXPECT_EQ(request.fontId, kFontSmall);
  EXPECT_EQ(request.fontColour, (CColor{10, 20, 30, 255}));
}

TEST_F(MenuRig, EscapeOrNoAnswerChangesNothing) {
  menu->setCurrent(3);
  // An answer serves one pop-up only, so the second click finds none queued. All three clicks
  // still record a request, which shows the list did open each time.
  rig.window().answerNextPopup(-1);
  clickMenu();  // Escape
  clickMenu();  // closed without an answer
  rig.window().answerNextPopup(17);
  clickMenu();  // an answer past the entries
  EXPECT_EQ(rig.window().popups().size(), 3u);
  EXPECT_EQ(menu->getCurrent(), 3);
  EXPECT_EQ(listener.calls, 0);
}

TEST_F(MenuRig, CheckMarksGoToTheCurrentEntryAndTheMarkedOnes) {
  struct Case {
    int32_t current;
    int32_t marked;  // checkEntryAlone, or -1
    std::vector<bool> checked;
  };
  const Case cases[] = {
      {0, -1, {true, false, false, false}},
      {2, -1, {false, false, true, false}},
      {2, 3, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    menu->setCurrent(c.current);
    // Clears the marks first, so that a check on the current entry can come only from the check
    // style and any other only from checkEntryAlone.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) menu->checkEntry(i, false);
    if (c.marked >= 0) {
      EXPECT_TRUE(menu->checkEntryAlone(c.marked));
    }
    clickMenu();
    // Requests pile up over the cases, so the last one belongs to this click.
    EXPECT_EQ(rig.window().popups().back().checked, c.checked) << "current " << c.current;
  }
}

TEST(COptionMenu, WithoutTheCheckStyleOnlyMarkedEntriesAreChecked) {
  FrameRig rig(100, 40);
  auto* menu = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
  menu->addEntry("One");
  menu->addEntry("Two");
  menu->checkEntry(1, true);
  rig.frame().addView(menu);
  rig.window().click(CPoint(5, 5));
  ASSERT_EQ(rig.window().popups().size(), 1u);
  EXPECT_EQ(rig.window().popups()[0].checked, (std::vector<bool>{false, true}));
}

TEST(COptionMenu, EntriesInsertClampAndClear) {
  auto* menu = new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0);
  EXPECT_EQ(menu->getCurrent(), -1);
  EXPECT_FALSE(menu->addEntry(nullptr));
  menu->addEntry("B");
  menu->addEntry("C");
  menu->setCurrent(1);
  // Inserting at 0 turns B, C into A, B, C; the current index has to move from 1 to 2 to stay on
  // C.
  menu->addEntry("A", 0);
  EXPECT_STREQ(menu->getEntry(0), "A");
  EXPECT_STREQ(menu->getCurrent() >= 0 ? menu->getEntry(menu->getCurrent()) : "", "C")
      << "the current entry stays the same entry";
  menu->addEntry("D", 99);
  EXPECT_STREQ(menu->getEntry(3), "D");
  EXPECT_EQ(menu->getEntry(4), nullptr);
  EXPECT_EQ(menu->getEntry(-1), nullptr);
  // setCurrent clamps to the nearest entry, here 3 of 0 to 3, whereas setValue further down
  // ignores an index outside the entries.
  menu->setCurrent(50);
  EXPECT_EQ(menu->getCurrent(), 3);
  menu->setCurrent(-4);
  EXPECT_EQ(menu->getCurrent(), 0);
  EXPECT_FALSE(menu->checkEntry(9, true));
  EXPECT_FALSE(menu->checkEntryAlone(-1));
  EXPECT_FALSE(menu->isCheckEntry(9));
  menu->setValue(2.0f);
  EXPECT_EQ(menu->getCurrent(), 2) << "a value is an entry index";
  menu->setValue(7.0f);
  EXPECT_EQ(menu->getCurrent(), 2) << "outside the entries: ignored";
  menu->removeAllEntry();
  EXPECT_EQ(menu->getNbEntries(), 0);
  EXPECT_EQ(menu->getCurrent(), -1);
  // No container ever took this menu over, so the test drops the reference itself.
  menu->forget();
}

TEST(COptionMenu, AnEmptyMenuOpensNoList) {
  FrameRig rig(100, 40);
  rig.frame().addView(new COptionMenu(CRect(0, 0, 50, 20), nullptr, 0));
  rig.window().answerNextPopup(0);
  rig.window().click(CPoint(5, 5));
  EXPECT_TRUE(rig.window().popups().empty());
}

TEST(COptionMenu, DrawsTheCurrentEntryInsideItsRectangle) {
  FrameRig rig(200, 40);
  auto* menu = new COptionMenu(CRect(20, 10, 120, 30), nullptr, 0);
  menu->addEntry("Sawtooth");
  rig.frame().addView(menu);
  rig.frame().idle();
  int32_t inside = 0, outside = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      // The mask drops alpha, so opaque black counts as unlit.
      const bool lit = (rig.window().pixel(x, y) & 0xffffff) != 0;
      (CRect(20, 10, 120, 30).pointInside(CPoint(x, y)) ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

}  // namespace
