// The editor base: rectangle, the wheel at the pointer, the host's edit bracket and resize
// requests, and the full refresh after a parameter change.
#include <vector>

#include "GuiRig.h"
#include "gui/AEffGUIEditor.h"
#include "vst/AudioEffectX.h"

using namespace gui_test;

namespace {

// The part of a host request the tests compare; the pointer and float arguments are not kept.
// Equality lets whole lists be checked at once, order included.
struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  bool operator==(const HostCall& o) const {
    return opcode == o.opcode && index == o.index && value == o.value;
  }
};

// Shared by the whole file because the host callback is a plain function with no object of its
// own. The fixture empties it for each test.
std::vector<HostCall> hostCalls;

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void*, float) {
  // Other requests are answered but not recorded, so they cannot upset the exact lists the tests
  // expect.
  if (opcode == audioMasterSizeWindow || opcode == audioMasterBeginEdit ||
      opcode == audioMasterEndEdit)
    hostCalls.push_back(HostCall{opcode, index, value});
  return 1;
}

class WheelView : public SolidView {
 public:
  explicit WheelView(const CRect& size) : SolidView(size, CColor{255, 0, 0, 255}) {}
  bool onWheel(CDrawContext*, const CPoint& where, float distance) override {
    ++wheels;
    at = where;
    turned = distance;
    return true;
  }
  int32_t wheels = 0;
  CPoint at;
  float turned = 0;
};

class TestEditor : public AEffGUIEditor {
 public:
  explicit TestEditor(AudioEffectX* effect) : AEffGUIEditor(effect) {
    // The same size as the frame made in open(), whose two views split it at x = 100.
    rect.right = 200;
    rect.bottom = 100;
  }
  bool open(void* window) override {
    AEffGUIEditor::open(window);
    frame = new CFrame(CRect(0, 0, 200, 100), window, this);
    left = new WheelView(CRect(0, 0, 100, 100));
    right = new WheelView(CRect(100, 0, 200, 100));
    frame->addView(left);
    frame->addView(right);
    return true;
  }
  void close() override {
    frame->forget();
    AEffGUIEditor::close();
  }
  WheelView* left = nullptr;
  WheelView* right = nullptr;
};

class EditorRig : public ::testing::Test {
 protected:
  // The members are built in the order they are declared: the window system override is in force
  // before open() creates the frame, and it outlasts the effect, which owns the editor. Clearing
  // after the effect is built drops requests made during construction, while those made by open()
  // would still be recorded.
  EditorRig() : use(offscreen), effect(recordingHost, 1, 4), editor(new TestEditor(&effect)) {
    hostCalls.clear();
    int parent = 0;
    editor->open(&parent);
  }
  ~EditorRig() override { editor->close(); }
  OffscreenWindow& window() { return *offscreen.lastWindow(); }

  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride use;
  AudioEffectX effect;
  TestEditor* editor;  // owned by the effect
};

TEST_F(EditorRig, RegistersWithTheEffectAndGivesItsRectangle) {
  EXPECT_EQ(effect.getEditor(), editor);
  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->right, 200);
  EXPECT_EQ(rect->bottom, 100);
  EXPECT_FALSE(editor->getRect(nullptr));
  EXPECT_NE(editor->parentWindow(), nullptr);
}

TEST_F(EditorRig, WheelReachesTheViewUnderThePointer) {
  struct Case {
    CPoint pointer;
    bool used;
    int32_t leftWheels, rightWheels;
  };
  // The counts are running totals over the three cases. The last pointer, x = 250, lies outside
  // the 200 wide frame, so no view gets the wheel and the editor reports it unused.
  for (const Case& c :
       {Case{{150, 40}, true, 0, 1}, Case{{20, 40}, true, 1, 1}, Case{{250, 40}, false, 1, 1}}) {
    window().hover(c.pointer);
    EXPECT_EQ(editor->onWheel(1.5f), c.used);
    EXPECT_EQ(editor->left->wheels, c.leftWheels);
    EXPECT_EQ(editor->right->wheels, c.rightWheels);
  }
  // The position is in frame coordinates: the right view starts at x = 100 and still receives 150,
  // not 50.
  EXPECT_EQ(editor->right->at, CPoint(150, 40));
  EXPECT_FLOAT_EQ(editor->right->turned, 1.5f);
}

TEST_F(EditorRig, EditBracketOfAControlReachesTheHost) {
  // The control's tag, 42, is what the host sees as the parameter index.
  auto* control = new CControl(CRect(0, 0, 10, 10), nullptr, 42);
  editor->getFrame()->addView(control);
  control->beginEdit();
  control->endEdit();
  EXPECT_EQ(hostCalls,
            (std::vector<HostCall>{{audioMasterBeginEdit, 42, 0}, {audioMasterEndEdit, 42, 0}}));
}

TEST_F(EditorRig, ResizingAsksTheHostForTheDevicePixelSize) {
  CFrame* frame = editor->getFrame();
  // The zoom alone asks for 200 x 100 times 1.5, which is 300 x 150. The new layout size is then
  // scaled too: 300 x 120 becomes 450 x 180.
  frame->setZoom(1.5);
  frame->setSize(300, 120);
  EXPECT_EQ(hostCalls, (std::vector<HostCall>{{audioMasterSizeWindow, 300, 150},
                                              {audioMasterSizeWindow, 450, 180}}));
  EXPECT_EQ(window().pixelWidth(), 450);
}

TEST_F(EditorRig, ParameterChangeRepaintsTheWholeFrameAtTheNextIdle) {
  // The first idle uses up the painting left over from opening; the second shows that nothing is
  // pending, so the one extra paint later can only come from setParameter.
  editor->idle();
  const int32_t painted = editor->getFrame()->paintCount();
  editor->idle();
  EXPECT_EQ(editor->getFrame()->paintCount(), painted);
  editor->setParameter(2, 0.5f);
  editor->idle();
  EXPECT_EQ(editor->getFrame()->paintCount(), painted + 1);
  EXPECT_EQ(window().lastPaintedArea(), CRect(0, 0, 200, 100));
}

TEST_F(EditorRig, DoIdleStuffRedrawsDirtyViews) {
  editor->idle();
  editor->right->setColour(CColor{0, 0, 255, 255});
  editor->doIdleStuff();
  // Only the right half is painted, since the left view did not change.
  EXPECT_EQ(window().lastPaintedArea(), CRect(100, 0, 200, 100));
  EXPECT_EQ(window().pixel(150, 50), argb(CColor{0, 0, 255, 255}));
}

TEST_F(EditorRig, KeysFromTheWindowReachTheEditor) {
  struct KeyEditor : TestEditor {
    using TestEditor::TestEditor;
    bool onKeyDown(VstKeyCode& key) override {
      lastKey = key.character;
      ++calls;
      return key.character == 'a' || frame->onKeyDown(key);  // hands others back to the frame
    }
    int32_t calls = 0;
    VstInt32 lastKey = 0;
  };
  editor->close();
  auto* keyed = new KeyEditor(&effect);  // replaces (and deletes) the first editor
  // The fixture's destructor closes whatever this points to, so it must name the new editor once
  // the first is deleted.
  editor = keyed;
  int parent = 0;
  keyed->open(&parent);
  VstKeyCode key{'a', 0, 0};
  EXPECT_TRUE(window().key(key));
  EXPECT_EQ(keyed->lastKey, 'a');
  VstKeyCode other{'b', 0, 0};
  // The editor passes 'b' to the frame, which must not offer it to the editor again. One call for
  // each key makes two.
  EXPECT_FALSE(window().key(other));
  EXPECT_EQ(keyed->calls, 2) << "a key handed back does not come round again";
}

}  // namespace
