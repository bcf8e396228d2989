// The editor's tag queue and refreshes, the knob mode, reopening, bitmaps, links without a
// parameter, and the host's view of what the editor sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "editor/EditorRig.h"
#include "editor/MultiValueControl.h"
#include "editor/PageContainer.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/MouseButtons.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kKnob = TestEditor::kKnobTag;

// knobShows reads the value held by the control, not the plug-in's, so a test can tell when the
// display lags behind. fromOtherThread joins before it returns: the change is complete by then,
// and the checks that follow do not race with it.
class EditorBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.open(); }
  float knobShows() { return rig.editor().link(kKnob).control()->entry(0).value; }
  // A change from another thread, as a host automating from its audio thread.
  void fromOtherThread(const std::function<void()>& work) { std::thread(work).join(); }

  testsupport::ScratchConfig config;
  EditorRig rig;
};

TEST_F(EditorBaseTest, ChangeFromAnotherThreadOnlyQueuesUntilIdle) {
  rig.editor().clearRefreshes();
  // Both sets concern the same tag, so they share one place in the queue. The control keeps
  // showing 0.5 until idle, which then refreshes once with the latest value, 0.4; 0.3 is never
  // shown.
  fromOtherThread([this] {
    rig.plugin().setParameter(kKnob, 0.3f);
    rig.plugin().setParameter(kKnob, 0.4f);
  });
  EXPECT_EQ(rig.editor().refreshes(kKnob), 0);
  EXPECT_EQ(rig.editor().queuedTagCount(), 1);
  EXPECT_FLOAT_EQ(knobShows(), 0.5f);

  rig.editor().idle();
  EXPECT_EQ(rig.editor().refreshes(kKnob), 1);
  EXPECT_EQ(rig.editor().queuedTagCount(), 0);
  EXPECT_FLOAT_EQ(knobShows(), 0.4f);
}

TEST_F(EditorBaseTest, ChangeOnTheInterfaceThreadRefreshesAtOnceAndOnceMoreFromTheQueue) {
  rig.editor().clearRefreshes();
  rig.plugin().setParameter(kKnob, 0.3f);
  rig.plugin().setParameter(kKnob, 0.4f);
  // Each set on this thread refreshes immediately, which makes two. The tag is queued as well,
  // once for both sets, so idle adds a single third refresh.
  EXPECT_EQ(rig.editor().refreshes(kKnob), 2);
  EXPECT_FLOAT_EQ(knobShows(), 0.4f);
  rig.editor().idle();
  EXPECT_EQ(rig.editor().refreshes(kKnob), 3);
}

TEST_F(EditorBaseTest, The65thDistinctTagForcesOneFullRefresh) {
  // Works off whatever opening the editor left queued, so that the count below starts from an
  // empty queue.
  rig.editor().idle();
  const int32_t fullBefore = rig.editor().fullRefreshes();
  fromOtherThread([this] {
    // Tags 0 to 63 fill the 64 places exactly, without asking for a full refresh yet. Tag 64, sent
    // below, is the first that finds no room.
    for (int32_t tag = 0; tag < 64; ++tag) rig.editor().onParameterChanged(tag);
    rig.editor().onParameterChanged(3);  // a repeat takes no room
  });
  EXPECT_EQ(rig.editor().queuedTagCount(), 64);
  EXPECT_FALSE(rig.editor().refreshAllPending());
  fromOtherThread([this] { rig.editor().onParameterChanged(64); });
  EXPECT_TRUE(rig.editor().refreshAllPending());

  rig.editor().clearRefreshes();
  rig.editor().idle();
  EXPECT_EQ(rig.editor().fullRefreshes(), fullBefore + 1);
  // Tag 96 was never sent, so only the full refresh can have reached it.
  EXPECT_EQ(rig.editor().refreshes(96), 1);  // every tag, once
  EXPECT_EQ(rig.editor().queuedTagCount(), 0);
  EXPECT_FALSE(rig.editor().refreshAllPending());
}

TEST_F(EditorBaseTest, HostValueIsDrawnAfterIdleAndNeverEchoedAsAutomation) {
  // Counting paints shows that the new value was really drawn and not just stored in the control.
  const int32_t paintsBefore = rig.editor().getFrame()->paintCount();
  fromOtherThread([this] { rig.plugin().setParameter(kKnob, 0.8f); });
  rig.editor().idle();
  EXPECT_FLOAT_EQ(knobShows(), 0.8f);
  EXPECT_GT(rig.editor().getFrame()->paintCount(), paintsBefore);
  // audioMasterAutomate tells a host that the user moved a control; sending it for a value the
  // host itself set would feed the host's own automation back to it.
  for (const HostRequest& r : EditorRig::requests()) EXPECT_NE(r.opcode, audioMasterAutomate);
}

TEST_F(EditorBaseTest, LinkWithoutParameterShowsThePlaceholder) {
  // A tag with no parameter behind it still gets a link and a control. The index -1 marks the
  // missing binding, and the control shows placeholder text with value 0.
  const ControlLink& link = rig.editor().link(TestEditor::kUnboundTag);
  EXPECT_EQ(link.paramIndex(), -1);
  ASSERT_NE(link.control(), nullptr);
  EXPECT_EQ(link.control()->text(), "- - -");
  EXPECT_FLOAT_EQ(link.control()->entry(0).value, 0.0f);
}

TEST_F(EditorBaseTest, HostKnobModeSelectsCircularOrLinearMovement) {
  struct Case {
    VstInt32 mode;
    bool circular;
  };
  // The modes alternate between circular and linear, so from the second case on a call that
  // changed nothing would fail. 0 and 1 are the two circular modes of the VST interface and 2 is
  // linear; 7 is none of them and is treated as linear. The parameter holds 0 for circular and 1
  // for linear.
  for (const Case c : {Case{1, true}, Case{2, false}, Case{0, true}, Case{7, false}}) {
    EXPECT_TRUE(rig.editor().setKnobMode(c.mode));
    EXPECT_EQ(rig.plugin().getParameterValue(TestEditor::kKnobModeTag), c.circular ? 0 : 1);
    EXPECT_EQ(rig.editor().link(kKnob).control()->isCircular(), c.circular) << c.mode;
    // The switch's control has to follow the mode as well, not just the knob.
    EXPECT_EQ(rig.editor().tagViews(TestEditor::kSwitchTag).primary->isCircular(), c.circular);
  }
}

TEST_F(EditorBaseTest, ReopeningRebuildsEveryControlWithTheCurrentValues) {
  // The view counts are taken before closing, so that views left over or added twice by the second
  // opening would show up as a difference.
  const int32_t mainViews = rig.editor().page(0)->getNbViews();
  const int32_t secondViews = rig.editor().page(1)->getNbViews();
  rig.close();
  EXPECT_FALSE(rig.editor().isOpen());
  EXPECT_EQ(rig.editor().link(kKnob).control(), nullptr);
  EXPECT_EQ(rig.editor().link(kKnob).kind(), kGenericLink);  // links keep their binding
  // These values arrive while there is no control to show them, so the reopened editor can only
  // get them from the plug-in.
  rig.plugin().setParameter(kKnob, 0.8f);
  rig.plugin().setParameter(TestEditor::kSwitchTag, 1.0f);

  rig.open();
  EXPECT_TRUE(rig.editor().isOpen());
  EXPECT_FALSE(rig.editor().secondPageShown());
  EXPECT_EQ(rig.editor().page(0)->getNbViews(), mainViews);
  EXPECT_EQ(rig.editor().page(1)->getNbViews(), secondViews);
  EXPECT_FLOAT_EQ(knobShows(), 0.8f);
  EXPECT_FLOAT_EQ(rig.editor().tagViews(TestEditor::kSwitchTag).primary->entry(0).value, 1.0f);
}

TEST_F(EditorBaseTest, GetBitmapRecordsAtMost128) {
  const int32_t before = rig.editor().recordedBitmapCount();
  std::vector<CBitmap*> extra;
  // Opening the editor may already have recorded some bitmaps, and 130 calls pass the limit
  // whatever that number is. With 10 recorded before, calls 0 to 117 fill the record up to 128,
  // and the remaining 12 land in extra.
  for (int32_t k = 0; k < 130; ++k) {
    CBitmap* bitmap = rig.editor().getBitmap(12);
    ASSERT_NE(bitmap, nullptr);
    if (before + k >= 128) extra.push_back(bitmap);  // not recorded: ours to release
  }
  EXPECT_EQ(rig.editor().recordedBitmapCount(), 128);
  for (CBitmap* bitmap : extra) bitmap->forget();
}

TEST(EditorBase, MissingPageBitmapsGiveAnEmptyRectangle) {
  class NoPages : public EditorBase {
   public:
    explicit NoPages(PluginBase* plugin) : EditorBase(plugin, 97, 999, 25) {}
  };
  testsupport::ScratchConfig config;
  OrbexPlugin plugin(nullptr);
  auto* editor = new NoPages(&plugin);  // the plug-in owns it from here
  EXPECT_EQ(plugin.getEditor(), editor);
  EXPECT_EQ(plugin.parameterEditor(), editor);
  ERect* rect = nullptr;
  // getRect still succeeds and supplies a rectangle; only its width and height are 0.
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->right - rect->left, 0);
  EXPECT_EQ(rect->bottom - rect->top, 0);
  plugin.setEditor(nullptr);
  EXPECT_EQ(plugin.parameterEditor(), nullptr);  // withdrawn as it went
}

// Every gesture on a visible parameter reaches the host inside an edit bracket of that entry,
// with the value the plug-in then reads back (to within half a step of its integer range).
TEST_F(EditorBaseTest, EveryAutomatedSetIsBracketedAndReadsBack) {
  // Linear mode makes the vertical drag below a plain movement. Changing the mode also sets a
  // parameter, so the requests are cleared afterwards to leave only those of the gestures.
  rig.editor().setKnobMode(2);
  EditorRig::clearRequests();
  const CPoint knob = EditorRig::centre(TestEditor::kKnobRect);
  rig.window().drag(knob, CPoint(knob.x, knob.y - 50));
  rig.window().click(knob, kLButton | kControl);
  rig.window().click(knob, kLButton | kAlt);
  rig.window().wheel(knob, 1.0f);
  rig.window().click(EditorRig::centre(TestEditor::kSwitchRect));
  rig.window().click(CPoint(TestEditor::kGridRect.left + 40, TestEditor::kGridRect.top + 5));
  rig.window().click(CPoint(TestEditor::kSpinnerRect.left + 55, TestEditor::kSpinnerRect.top + 7));
  rig.window().answerNextPopup(2);
  rig.window().click(EditorRig::centre(TestEditor::kListMenuRect));
  rig.editor().idle();

  const std::vector<HostRequest> requests = EditorRig::requests();
  EXPECT_TRUE(automationIsBracketed(requests));
  // The knob is moved by several gestures in turn, and the plug-in can only read back the latest
  // value, so later requests overwrite earlier ones of the same index.
  std::map<VstInt32, float> last;
  for (const HostRequest& r : requests)
    if (r.opcode == audioMasterAutomate) last[r.index] = r.value;
  // These four must have been automated at least once, otherwise the loop below could pass with
  // nothing to compare. The spinner is not required here, but a value it sent is compared too.
  for (VstInt32 tag : {kKnob, int32_t(TestEditor::kSwitchTag), int32_t(TestEditor::kGridTag),
                       int32_t(TestEditor::kListMenuTag)})
    EXPECT_EQ(last.count(tag), 1u) << tag;
  for (const auto& [index, value] : last) {
    ParamInfo info;
    rig.plugin().getParameterInfo(index, info);
    // The plug-in stores whole steps, so a sent value may move by up to half a step: for a range
    // 0..3 that is 0.5 / 3, about 0.167. The lower limit of 1 avoids dividing by zero when min and
    // max are equal.
    const float halfStep = 0.5f / static_cast<float>(std::max(info.max - info.min, 1));
    EXPECT_NEAR(rig.plugin().getParameter(index), value, halfStep + 1e-6f) << index;
  }
}

}  // namespace
