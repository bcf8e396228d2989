/*
 * Runs the plug-in inside the test process and logs what its editor asks of the host. Calls from
 * the plug-in enter recordingCallback, which appends edit brackets and automation to one file-wide
 * log and passes every call on to VstHost. EditorRig starts the plug-in, attaches a TestEditor and
 * tears both down in a fixed order, while open() builds the offscreen frame the tests click in.
 * Tests then copy the log with requests() and may hand it to automationIsBracketed, which checks
 * the nesting.
 */
#include "editor/EditorRig.h"

#include <algorithm>
#include <mutex>

#include "editor/FileButton.h"
#include "editor/KnobControl.h"
#include "editor/PageContainer.h"
#include "editor/TextDisplay.h"
#include "editor/ValueSpinner.h"
#include "gui/CBitmap.h"

namespace {

// The callback is a plain function with no rig to write to, so all rigs in the process share this
// log and its lock.
std::mutex requestMutex;
std::vector<HostRequest> recorded;

// Records the edit brackets and automation, then answers as the library host does.
VstIntPtr VSTCALLBACK recordingCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt) {
  if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
      opcode == audioMasterEndEdit) {
    std::lock_guard<std::mutex> hold(requestMutex);
    recorded.push_back(HostRequest{opcode, index, opt});
  }
  // The lock's scope has ended here, so a host answer that calls back into this function does not
  // block on the non-recursive mutex.
  return VstHost::callback(effect, opcode, index, value, ptr, opt);
}

// The product's spinner geometry: text, step-down and step-up areas side by side.
ValueSpinner* makeSpinner(EditorBase& editor, ControlLink& link, int32_t tag, const CRect& r,
                          CBitmap* background) {
  // Only the corner of r places the areas, which suit a 62 x 15 rectangle: with left 607 the text
  // spans 607 to 642, step-down 657 to 669 and step-up 645 to 656.
  const int32_t x = r.left;
  const int32_t y = r.top;
  return new ValueSpinner(r, &link, tag, CRect(x, y, x + 35, y + 15),
                          CRect(x + 50, y, x + 62, y + 15), CRect(x + 38, y, x + 49, y + 15),
                          background, kFontSmall, editor.textColour());
}

}  // namespace

TestEditor::TestEditor(PluginBase* plugin) : EditorBase(plugin, 97, 1, 25) {
  setTextColour(CColor{153, 184, 219, 255});
  setKnobModeTag(kKnobModeTag);
}

void TestEditor::refreshParameter(int32_t tag) {
  // A tag outside the counter vector is still forwarded, just not counted.
  if (tag >= 0 && tag < kMaxTags) ++refreshCounts_[tag];
  EditorBase::refreshParameter(tag);
}

void TestEditor::refreshAll() {
  ++fullRefreshes_;
  EditorBase::refreshAll();
}

void TestEditor::buildLayout() {
  PageContainer* mainPage = page(0);
  PageContainer* second = page(1);
  CBitmap* filmStrip = getBitmap(5);

  // The link is initialised before the control is built on its address.
  initLink(kKnobTag, mainPage);
  bindControl(
      mainPage, kKnobTag,
      new KnobControl(kKnobRect, &linkAt(kKnobTag), kKnobTag, filmStrip, 55, 330.0f, 0.0f, false));
  addStateSwitch(mainPage, kSwitchTag, kSwitchRect.left, kSwitchRect.top, getBitmap(10));
  addGridLink(mainPage, kGridTag, kGridRect.left, kGridRect.top, 4, 1, getBitmap(8));
  addNumericLink(mainPage, kNumericTag, kNumericRect.left, kNumericRect.top, kNumericRect.width(),
                 kNumericRect.height());
  initLink(kSpinnerTag, mainPage);
  bindControl(mainPage, kSpinnerTag,
              makeSpinner(*this, linkAt(kSpinnerTag), kSpinnerTag, kSpinnerRect,
                          mainPage->getBackground()));
  addListMenu(mainPage, textColour(), getBitmap(18), kListMenuTag, kListMenuRect.left,
              kListMenuRect.top);
  addPresetMenu(mainPage, kBankMenuTag, getBitmap(20), 505, 213, true);
  addPresetMenu(mainPage, kProgramMenuTag, getBitmap(21), 505, 228, false);
  addIndicator(mainPage, kIndicatorTag, 556, 146, getBitmap(12));
  addPageArea(mainPage, kMainAreaTag, kMainAreaRect.left, kMainAreaRect.top, kMainAreaRect.width(),
              kMainAreaRect.height());
  addFileButton(mainPage, kImportTag, "Import Orbex Sound Program", "VSTi Standard FXP format",
                "*.FXP", "OrbexPresets", FileDialog::kOpen, kImportRect.left, kImportRect.top,
                kImportRect.width(), kImportRect.height());
  addFileButton(mainPage, kExportTag, "Export Orbex Sound Program", "VSTi Standard FXP format",
                "*.FXP", "OrbexPresets", FileDialog::kSave, kExportRect.left, kExportRect.top,
                kExportRect.width(), kExportRect.height());
  addFileButton(mainPage, kOddModeTag, "Odd", "Any File", "*.*", "OrbexOdd", 2, kOddModeRect.left,
                kOddModeRect.top, kOddModeRect.width(), kOddModeRect.height());

  addPageArea(second, kSecondAreaTag, 0, 0, 724, 90);
  addStateSwitch(second, kKnobModeTag, 446, 99, getBitmap(24));
  addControl(new TextDisplay(CRect(403, 156, 504, 167), this, kTextTag, second->getBackground(),
                             kFontSmall, textColour(), kLeftText),
             kTextTag, second);
  // No initLink for this tag, unlike the first spinner, so its link stays without a parameter.
  bindControl(
      second, kUnboundTag,
      makeSpinner(*this, linkAt(kUnboundTag), kUnboundTag, kUnboundRect, second->getBackground()));
}

EditorRig::EditorRig() {
  {
    // During construction the effect's user field does not point to host_ yet, so the scope stands
    // in for it.
    VstHost::EntryScope scope(&host_);
    plugin_ = std::make_unique<OrbexPlugin>(recordingCallback);
  }
  plugin_->getAeffect()->user = &host_;
  plugin_->open();
  plugin_->setSampleRate(44100.0f);
  plugin_->resume();
  editor_ = new TestEditor(plugin_.get());  // the plug-in owns its editor
  // Drops what start-up logged, and what an earlier rig left behind.
  clearRequests();
}

EditorRig::~EditorRig() {
  editor_->close();
  plugin_->setEditor(nullptr);  // the editor goes while the plug-in is whole
  plugin_->suspend();
  plugin_->close();
  // An explicit reset destroys the plug-in while the offscreen override, declared after it, is
  // still in place.
  plugin_.reset();
}

void EditorRig::open() {
  ASSERT_TRUE(editor_->open(nullptr));
}

void EditorRig::close() {
  editor_->close();
}

OffscreenWindow& EditorRig::window() {
  // Dereferenced unchecked, so open() must have made a window first.
  return *offscreen_.lastWindow();
}

std::vector<HostRequest> EditorRig::requests() {
  std::lock_guard<std::mutex> hold(requestMutex);
  // Returned as a copy made under the lock, so callers can iterate freely.
  return recorded;
}

void EditorRig::clearRequests() {
  std::lock_guard<std::mutex> hold(requestMutex);
  recorded.clear();
}

::testing::AssertionResult automationIsBracketed(const std::vector<HostRequest>& requests) {
  // Entries with an open edit, innermost last. Begin 3, begin 5, end 5, end 3 passes; ending 3
  // before 5 fails.
  std::vector<VstInt32> open;
  for (const HostRequest& r : requests) {
    if (r.opcode == audioMasterBeginEdit) {
      open.push_back(r.index);
    } else if (r.opcode == audioMasterEndEdit) {
      if (open.empty() || open.back() != r.index)
        return ::testing::AssertionFailure() << "endEdit " << r.index << " without its beginEdit";
      open.pop_back();
    } else if (std::find(open.begin(), open.end(), r.index) == open.end()) {
      // Automation may address any open entry, not just the innermost.
      return ::testing::AssertionFailure() << "automation of " << r.index << " outside an edit";
    }
  }
  if (!open.empty())
    return ::testing::AssertionFailure() << "beginEdit " << open.back() << " left open";
  return ::testing::AssertionSuccess();
}
