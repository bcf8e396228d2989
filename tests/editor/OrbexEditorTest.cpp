// The product editor as the plug-in makes it: its size, colours, knob mode entry and the two
// page areas.

#include <gtest/gtest.h>

#include "editor/OrbexEditor.h"
#include "editor/PageContainer.h"
#include "gui/OffscreenWindow.h"
#include "gui/WindowSystem.h"
#include "plugin/OrbexPlugin.h"
#include "plugin/ProductEditor.h"
#include "support/ScratchConfig.h"

namespace {

TEST(OrbexEditor, OpensOnTheMainPageAndItsAreasSwitchPages) {
  testsupport::ScratchConfig config;
  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride use(offscreen);
  OrbexPlugin plugin(nullptr);
  plugin.open();
  plugin.setSampleRate(44100.0f);
  plugin.resume();
  auto* editor = dynamic_cast<OrbexEditor*>(createProductEditor(plugin));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(plugin.getEditor(), editor);

  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->right - rect->left, 724);
  EXPECT_EQ(rect->bottom - rect->top, 266);
  EXPECT_EQ(editor->tagCount(), 97);
  EXPECT_EQ(editor->knobModeTag(), 90);
  EXPECT_EQ(editor->textColour(), (CColor{153, 184, 219, 255}));

  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_TRUE(editor->isOpen());
  EXPECT_EQ(editor->tagViews(62).type, kPageAreaView);
  EXPECT_EQ(editor->tagViews(89).type, kPageAreaView);

  offscreen.lastWindow()->click(CPoint(60, 250));  // the main page's area
  EXPECT_TRUE(editor->secondPageShown());
  offscreen.lastWindow()->click(CPoint(700, 80));  // the second page's top 90 pixels
  EXPECT_FALSE(editor->secondPageShown());
  offscreen.lastWindow()->click(CPoint(60, 200));  // above the area: nothing
  EXPECT_FALSE(editor->secondPageShown());
  editor->close();
  plugin.setEditor(nullptr);
  plugin.suspend();
  plugin.close();
}

}  // namespace
