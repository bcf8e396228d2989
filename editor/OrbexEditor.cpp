/*
 * Turns the layout table into live controls on two pages and keeps them in step with parameter
 * changes and the zoom. The constructor fetches the pictures, buildLayout walks the rows, and
 * buildRow picks the base-class helper or control class that suits a row's kind. Later, parameter
 * changes come in through onParameterChanged and refreshParameter, which also re-form the
 * modulation amounts and update the readout. The readout pointer is shared by opening, page
 * switching and closing, so it is tested for null before it is used.
 */
#include "editor/OrbexEditor.h"

#include "editor/CommandButton.h"
#include "editor/EditorZoom.h"
#include "editor/KnobControl.h"
#include "editor/NumericDisplay.h"
#include "editor/PageContainer.h"
#include "editor/ParameterReadout.h"
#include "editor/TextDisplay.h"
#include "editor/ValueSpinner.h"
#include "editor/ZoomMenuArea.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "plugin/PluginBase.h"

using namespace orbex_layout;

namespace {

constexpr float kKnobStartAngle = 0.0f;

// Takes the rectangle by value, so the shared spinner constants stay as they are. For a row at
// 510, 99 the step-up part 50, 0, 62, 15 becomes 560, 99, 572, 114.
CRect offsetBy(CRect rect, const LayoutRow& row) {
  return rect.offset(row.x, row.y);
}

// The version on the second page, a view added after the controls so it draws after them.
class VersionText : public CView {
 public:
  // Mouse input is off because this view lies over the second page's page area, which spans 0, 0
  // to 724, 90.
  VersionText() : CView(kVersionArea) { setMouseEnabled(false); }
  void draw(CDrawContext* context) override {
    context->setFont(kFontSmall);
    context->setFontColor(kWhiteCColor);
    context->drawString(kVersionText, getViewSize(), false, kCenterText);
    setDirty(false);
  }
};

}  // namespace

OrbexEditor::OrbexEditor(PluginBase* plugin)
    : EditorBase(plugin, kTagCount, kMainPageBitmap, kSecondPageBitmap),
      zoomPercent_(editor_zoom::loadPercent()) {
  setTextColour(kTextColour);
  for (size_t k = 0; k < kSkinPictureCount; ++k) {
    const int32_t id = kSkinPictures[k].id;
    // The two page pictures went to the base class by id, and the knob strip is fetched below. The
    // last test keeps the index inside skin_; a skipped id leaves its entry null.
    if (id == kMainPage || id == kSecondPage || id == kKnobStrip || id >= kBitmapSlots) continue;
    skin_[id] = getBitmap(id);
  }
  // One entry per knob style, all from the same picture id; a row's knobStyle is the index.
  for (CBitmap*& strip : knobStrips_) strip = getBitmap(kKnobStrip);
  setKnobModeTag(kKnobModeTag);
}

CBitmap* OrbexEditor::skinBitmap(int32_t id) const {
  // Id 0 means a row without a picture, so it gives null like an id outside 1 to 25.
  return id > 0 && id < kBitmapSlots ? skin_[id] : nullptr;
}

bool OrbexEditor::getRect(ERect** out) {
  if (!out) return false;
  const double scale = editor_zoom::scaleOf(zoomPercent_);
  // The order is top, left, bottom, right. Adding 0.5 before the cast rounds to the nearest pixel:
  // a height of 266 at scale 1.5 gives 399. The caller receives a pointer to a member, which the
  // next call overwrites.
  rect = ERect{0, 0, static_cast<VstInt16>(pageHeight() * scale + 0.5),
               static_cast<VstInt16>(pageWidth() * scale + 0.5)};
  *out = &rect;
  return true;
}

bool OrbexEditor::open(void* parentWindow) {
  if (!plugin()) return false;
  // Read again here, so a zoom saved since construction takes effect before the window is built.
  zoomPercent_ = editor_zoom::loadPercent();
  if (!EditorBase::open(parentWindow)) return false;
  if (frame) {
    frame->setZoom(editor_zoom::scaleOf(zoomPercent_));
    frame->setHoverListener(readout_);
  }
  updateModAmountModes();
  return true;
}

void OrbexEditor::close() {
  // The listener goes first, while the frame still exists, so the frame holds no pointer to the
  // readout when the base class closes it.
  if (frame) frame->setHoverListener(nullptr);
  readout_ = nullptr;  // released with the frame
  EditorBase::close();
}

void OrbexEditor::buildLayout() {
  for (int32_t index = 0; index < kPageCount; ++index) {
    PageContainer* on = page(index);
    if (!on) continue;
    const CRect whole =
        CRect::fromSize(0, 0, on->getViewSize().width(), on->getViewSize().height());
    // Added before the rows, so this page-wide area lies beneath the controls. Both lambdas hold
    // the editor's pointer, so the editor has to outlive the view.
    on->addView(new ZoomMenuArea(
        whole, [this](int32_t percent) { setZoomPercent(percent); },
        [this] { return zoomPercent_; }));
  }
  for (size_t k = 0; k < kLayoutRowCount; ++k) buildRow(kLayoutRows[k]);
  if (page(1)) page(1)->addView(new VersionText);
  if (frame) {
    // The readout belongs to the frame, not to a page, so one view serves both pages.
    readout_ = new ParameterReadout(plugin());
    frame->addView(readout_);
  }
}

void OrbexEditor::buildRow(const LayoutRow& row) {
  PageContainer* on = page(row.page == PageId::kSecond ? 1 : 0);
  const int32_t tag = row.tag;
  CBitmap* bitmap = skinBitmap(row.bitmapId);
  switch (row.kind) {
    case ControlKind::kLinkOnly:
      initLink(tag, on);
      break;
    case ControlKind::kListMenu:
      addListMenu(on, textColour(), bitmap, tag, row.x, row.y);
      break;
    case ControlKind::kKnob:
      // The link is set up first, because the knob is given its address and bindControl then ties
      // the two together.
      initLink(tag, on);
      bindControl(on, tag,
                  new KnobControl(row.rect(), &linkAt(tag), tag, knobStrips_[row.knobStyle],
                                  kKnobFrameCount, static_cast<float>(kKnobRangeDegrees),
                                  kKnobStartAngle, false));
      break;
    case ControlKind::kStateSwitch:
      addStateSwitch(on, tag, row.x, row.y, bitmap);
      break;
    case ControlKind::kIndicator:
      addIndicator(on, tag, row.x, row.y, bitmap);
      break;
    case ControlKind::kGridSelector:
      addGridLink(on, tag, row.x, row.y, row.gridColumns, row.gridRows, bitmap);
      break;
    case ControlKind::kNumericDisplay:
      addNumericLink(on, tag, row.x, row.y, row.width, row.height);
      break;
    case ControlKind::kValueSpinner:
      // A missing page ends the case here, since its background is read below.
      if (!on) break;
      initLink(tag, on);
      bindControl(on, tag,
                  new ValueSpinner(row.rect(), &linkAt(tag), tag, offsetBy(kSpinnerText, row),
                                   offsetBy(kSpinnerStepUp, row), offsetBy(kSpinnerStepDown, row),
                                   on->getBackground(), kFontSmall, textColour()));
      break;
    case ControlKind::kTextDisplay:
      if (!on) break;
      addControl(new TextDisplay(row.rect(), this, tag, on->getBackground(), kFontSmall,
                                 textColour(), kLeftText),
                 tag, on);
      break;
    case ControlKind::kPresetMenu:
      addPresetMenu(on, tag, bitmap, row.x, row.y, row.folderList);
      break;
    case ControlKind::kPageArea:
      addPageArea(on, tag, row.x, row.y, row.width, row.height);
      break;
    case ControlKind::kCommandButton:
      addCommandButton(on, tag, row.command, row.commandA, row.commandB, row.x, row.y, row.width,
                       row.height);
      break;
    case ControlKind::kBoundCommand:
      initLink(tag, on);
      bindControl(on, tag,
                  new CommandButton(row.rect(), &linkAt(tag), tag, plugin(), row.command,
                                    row.commandA, row.commandB));
      break;
    case ControlKind::kFileButton: {
      // Dereferenced without a test: a row of this kind must carry a dialog, as the fileButton
      // helper ensures.
      const FileDialogSpec& dialog = *row.fileDialog;
      addFileButton(on, tag, dialog.title, dialog.typeText, dialog.pattern, dialog.registryName,
                    dialog.mode, row.x, row.y, row.width, row.height);
      break;
    }
  }
}

// Tag 53 reaches the base class as 95 and then 53, tag 54 as 96 and then 54; other tags pass
// through once.
void OrbexEditor::onParameterChanged(int32_t tag) {
  // The read-only mirrors share their parameter's value: they change in the same step.
  if (tag == kSpreadTag) EditorBase::onParameterChanged(kSpreadMirrorTag);
  if (tag == kChorusWetTag) EditorBase::onParameterChanged(kChorusWetMirrorTag);
  EditorBase::onParameterChanged(tag);
}

// Runs on the user-interface thread, at once or from idle's queue: the modulation
// destinations re-form their amount displays here, whichever thread changed them.
void OrbexEditor::refreshParameter(int32_t tag) {
  EditorBase::refreshParameter(tag);
  // The range is tags 79 to 82. A change in one slot re-forms the displays of all four.
  if (tag >= kFirstModDestinationTag && tag < kFirstModDestinationTag + kModSlotCount)
    updateModAmountModes();
  if (readout_) readout_->parameterChanged(tag);
}

void OrbexEditor::refreshAll() {
  EditorBase::refreshAll();
  updateModAmountModes();
}

void OrbexEditor::updateModAmountModes() {
  if (!plugin()) return;
  for (size_t k = 0; k < kLayoutRowCount; ++k) {
    const LayoutRow& row = kLayoutRows[k];
    if (!row.semitoneByModDestination) continue;
    // The amount's tag gives the slot, and the slot gives the destination's tag: amount 42 is slot
    // 2, whose destination is tag 81.
    const int32_t slot = row.tag - kFirstModAmountTag;
    const int32_t destination = plugin()->getParameterValue(kFirstModDestinationTag + slot);
    // Destination 9 gives 12 semitones, 2 and 3 give 24, and others leave 0.
    int32_t semitones = 0;
    if (destination == kMainPitch) semitones = kMainPitchSemitones;
    if (destination == kPitchOsc1 || destination == kPitchOsc2) semitones = kOscPitchSemitones;
    ControlLink& link = linkAt(row.tag);
    // The kind test is what makes the cast below valid; a slot whose display has not been built is
    // passed over.
    if (link.kind() != kNumericLink || !link.control()) continue;
    static_cast<NumericDisplay*>(link.control())->setSemitoneRange(semitones);
    // Refreshed after the range is set, so the value is shown in the new form.
    link.refresh();
  }
}

void OrbexEditor::togglePage() {
  if (readout_) readout_->hide();
  EditorBase::togglePage();
  // The readout stays above whichever page the frame now shows.
  if (frame && readout_ && frame->removeView(readout_, false)) frame->addView(readout_);
}

void OrbexEditor::setZoomPercent(int32_t percent) {
  // An unknown percentage is turned away before anything is stored. With no frame open, an
  // accepted one is still saved and used by the next open.
  if (editor_zoom::choiceOf(percent) < 0) return;
  zoomPercent_ = percent;
  editor_zoom::savePercent(percent);
  if (frame) frame->setZoom(editor_zoom::scaleOf(percent));
}
