/*
 * Builds two pages of controls in a host window and carries parameter values between them and the
 * plug-in. A tag is shown through its ControlLink or, when that link is unused, through its
 * TagViews entry. The constructor loads the page pictures and sets the editor's rectangle, open
 * creates the views, and close releases them and empties the tables that point to them. Changes
 * from other threads pass through queue_ and are applied by idle; isOpen_ tells whether the views
 * may be refreshed, and idleBusy_ lets close wait for a refresh in progress.
 */
#include "editor/EditorBase.h"

#include <algorithm>
#include <string>

#include "editor/CommandButton.h"
#include "editor/FileButton.h"
#include "editor/GridSelector.h"
#include "editor/Indicator.h"
#include "editor/MultiValueControl.h"
#include "editor/NumericDisplay.h"
#include "editor/PageContainer.h"
#include "editor/ParamMenu.h"
#include "editor/PresetMenu.h"
#include "editor/StateSwitch.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "platform/Clock.h"
#include "plugin/PluginBase.h"

EditorBase::EditorBase(PluginBase* plugin, int32_t tagCount, int32_t pageBitmapId0,
                       int32_t pageBitmapId1)
    : AEffGUIEditor(plugin),
      plugin_(plugin),
      tagCount_(std::clamp(tagCount, 0, kMaxTags)),
      pageBitmapIds_{pageBitmapId0, pageBitmapId1} {
  if (plugin_) plugin_->setParameterEditor(this);
  for (int32_t k = 0; k < kPageCount; ++k) {
    pageBitmaps_[k] = getBitmap(pageBitmapIds_[k]);
    if (pageBitmaps_[k] && !pageBitmaps_[k]->isLoaded()) {
      pageBitmaps_[k]->forget();
      pageBitmaps_[k] = nullptr;
    }
  }
  // Both pictures are needed: without them idleEnabled_ stays false, so idle returns at once.
  if (!pageBitmaps_[0] || !pageBitmaps_[1]) return;  // an empty rectangle
  pageWidth_ = pageBitmaps_[0]->getWidth();
  pageHeight_ = pageBitmaps_[0]->getHeight();
  // ERect lists top, left, bottom, right, so the height comes before the width.
  rect = ERect{0, 0, static_cast<VstInt16>(pageHeight_), static_cast<VstInt16>(pageWidth_)};
  secondPageShown_ = false;
  idleEnabled_ = true;
  // Called from a constructor, this runs the version of this class, not an override in a derived
  // editor.
  resetTables();
}

// The recorded bitmaps go with bitmaps_; the controls with their pages in close.
EditorBase::~EditorBase() {
  // Withdraws only its own registration, so another editor that has since registered stays in
  // place.
  if (plugin_ && plugin_->parameterEditor() == this) plugin_->setParameterEditor(nullptr);
  if (frame) close();
  waitForIdleDrain();
}

int32_t EditorBase::clampTag(int32_t tag) {
  return std::clamp(tag, 0, kMaxTags - 1);
}

int32_t EditorBase::clampToTagCount(int32_t tag) const {
  // The inner max keeps the upper bound at 0 when there are no tags, as std::clamp needs bounds in
  // order.
  return std::clamp(tag, 0, std::max(tagCount_ - 1, 0));
}

bool EditorBase::onUserInterfaceThread() const {
  // Before the first open the stored id is the default one, which matches no running thread, so
  // every caller counts as foreign and only queues.
  return userInterfaceThread_.load() == std::this_thread::get_id();
}

// ---- Lifecycle ----

void EditorBase::resetTables() {
  isOpen_.store(false);
  idleBusy_.store(false);
  queue_.clear();
  for (TagViews& views : tagViews_) views = TagViews();
  // Links drop their view pointers but keep kind and parameter, whereas the TagViews entries are
  // wiped completely.
  for (int32_t k = 0; k < tagCount_; ++k) links_[k].detachControls();
}

bool EditorBase::open(void* parentWindow) {
  if (!plugin_) return false;
  if (frame) close();  // a second open without a close builds afresh
  AEffGUIEditor::open(parentWindow);
  // Stored before the layout is built, so parameter changes reported during building are
  // recognized as coming from this thread.
  userInterfaceThread_.store(std::this_thread::get_id());
  const CRect size(0, 0, pageWidth_, pageHeight_);
  frame = new CFrame(size, parentWindow, this);
  pages_[0] = new PageContainer(0, 0, pageWidth_, pageHeight_, frame, pageBitmaps_[0], true);
  const int32_t secondWidth = pageBitmaps_[1] ? pageBitmaps_[1]->getWidth() : pageWidth_;
  const int32_t secondHeight = pageBitmaps_[1] ? pageBitmaps_[1]->getHeight() : pageHeight_;
  pages_[1] = new PageContainer(0, 0, secondWidth, secondHeight, frame, pageBitmaps_[1], false);
  // Only the first page joins the frame; the second exists with its controls but stays outside
  // until togglePage swaps them.
  frame->addView(pages_[0]);
  secondPageShown_ = false;

  buildLayout();
  // Comes after buildLayout, because it sets the movement on controls that must already be in the
  // tables.
  refreshKnobMode();
  // Set last, so that idle and onParameterChanged leave the views alone while they are being
  // built.
  isOpen_.store(true);
  return true;
}

void EditorBase::waitForIdleDrain() {
  // Gives up after 5 waits of 50 ms, so a busy flag that stays set delays the caller by about 250
  // ms and does not block it for good.
  for (int32_t k = 0; k < kIdleWaits && idleBusy_.load(); ++k)
    platform::Clock::sleep(kIdleWaitMilliseconds);
}

void EditorBase::close() {
  // Cleared before the wait, so an idle call that starts from here on returns early and only one
  // already running has to finish.
  isOpen_.store(false);
  if (!frame) return;
  waitForIdleDrain();
  for (PageContainer*& page : pages_) {
    if (!page) continue;
    // The false argument leaves the page alive when it is taken out, so the shown and the hidden
    // page are both released by the same forget below.
    if (frame->isChild(page)) frame->removeView(page, false);
    page->removeAll(true);
    page->forget();
    page = nullptr;
  }
  frame->forget();
  frame = nullptr;
  AEffGUIEditor::close();
  // The links and TagViews entries still point to the released controls until this clears them.
  resetTables();
}

void EditorBase::idle() {
  if (!plugin_ || !isOpen_.load() || !idleEnabled_) return;
  // Runs before the queue is taken, so tags it reports are refreshed in this same pass.
  plugin_->idle();
  TagQueue::Tags tags;
  int32_t count = 0;
  const bool full = queue_.take(tags, count);
  if (full || count > 0) {
    idleBusy_.store(true);
    if (full) {
      refreshAll();
    } else {
      bool knobModeChanged = false;
      // Goes from the last tag taken to the first and only notes a knob mode change, so the pass
      // over all controls happens once, after the loop. The full branch needs no such note, since
      // refreshAll ends with that pass.
      for (int32_t k = count - 1; k >= 0; --k) {
        refreshParameter(tags[k]);
        knobModeChanged = knobModeChanged || (knobModeTag_ >= 0 && tags[k] == knobModeTag_);
      }
      if (knobModeChanged) refreshKnobMode();
    }
    idleBusy_.store(false);
  }
  AEffGUIEditor::idle();
}

void EditorBase::postUpdate() {
  if (isOpen_.load()) requestFullRefresh();
}

bool EditorBase::onKeyDown(VstKeyCode& key) {
  // The plug-in sees the key first, and the base class only if the command returns false. Modifier
  // and virtual key share one argument: modifier 2 with key 5 gives 2 * 256 + 5 = 517.
  if (plugin_ &&
      plugin_->command(kKeyDownCommand, key.character, key.modifier * 256 + key.virt, nullptr))
    return true;
  return AEffGUIEditor::onKeyDown(key);
}

bool EditorBase::onKeyUp(VstKeyCode& key) {
  if (plugin_ &&
      plugin_->command(kKeyUpCommand, key.character, key.modifier * 256 + key.virt, nullptr))
    return true;
  return AEffGUIEditor::onKeyUp(key);
}

bool EditorBase::setKnobMode(VstInt32 mode) {
  const int32_t clamped = std::clamp<int32_t>(mode, 0, 2);
  if (plugin_ && knobModeTag_ >= 0) {
    // Modes 0 and 1 store parameter value 0 and mode 2 stores 1, which refreshKnobMode then reads
    // back in normalized form.
    plugin_->setParameterValue(knobModeTag_, clamped == 2 ? 1 : 0);
    refreshKnobMode();
    onParameterChanged(knobModeTag_);
  }
  return true;
}

// ---- From the controls ----

void EditorBase::sendChangedEntries(MultiValueControl* control) {
  int32_t tag = 0;
  float value = 0.0f;
  // One control can report several tags in a single call: each entry brings its own tag, and the
  // loop runs until none is left.
  while (control->takeChangedEntry(tag, value)) {
    if (control->type() != kPageAreaView)
      plugin_->setParameterAutomated(tag, std::clamp(value, 0.0f, 1.0f));
  }
}

void EditorBase::valueChanged(CDrawContext* /*context*/, CControl* control) {
  if (!control || !plugin_) return;
  const int32_t tag = clampToTagCount(control->getTag());
  if (tagViews_[tag].type == kPresetMenuView && tagViews_[tag].secondary) {
    // The entry number is sent as a fraction of 127 steps, so entry 32 becomes about 0.252.
    plugin_->setParameterAutomated(
        tag, static_cast<float>(tagViews_[tag].secondary->getCurrent()) / kPresetMenuSteps);
    control->setDirty();
    return;
  }
  auto* multi = dynamic_cast<MultiValueControl*>(control);
  if (!multi) return;
  // The first match wins: a step or a button text is sent instead of the control's changed
  // entries, not in addition to them.
  if (multi->type() == kPageAreaView) {
    togglePage();
  } else if (multi->stepUp()) {
    plugin_->stepParameter(tag, +1);
  } else if (multi->stepDown()) {
    plugin_->stepParameter(tag, -1);
  } else if (multi->isButton()) {
    std::string text;
    multi->getText(text);
    plugin_->setParameterText(tag, text.c_str());
  } else {
    sendChangedEntries(multi);
  }
  control->setDirty();
}

// ---- From the plug-in ----

void EditorBase::requestFullRefresh() {
  const bool here = onUserInterfaceThread();
  // updateFlag_ is touched only on the user-interface thread; other threads leave their request in
  // the queue alone.
  if (here) updateFlag_ = true;
  queue_.requestFullRefresh();
  if (here && knobModeTag_ >= 0) refreshKnobMode();
}

void EditorBase::onParameterChanged(int32_t tag) {
  const bool here = onUserInterfaceThread();
  queue_.add(tag, here);
  if (!here) return;  // idle refreshes it, the knob mode included
  if (knobModeTag_ >= 0 && tag == knobModeTag_) refreshKnobMode();
  // On this thread the tag is shown at once as well as queued; while the editor is closed it is
  // only queued.
  if (isOpen_.load()) refreshParameter(tag);
}

void EditorBase::refreshAll() {
  for (int32_t tag = 0; tag < tagCount_; ++tag) refreshParameter(tag);
  if (knobModeTag_ >= 0) refreshKnobMode();
}

void EditorBase::refreshParameter(int32_t tag) {
  if (!plugin_ || tag < 0 || tag >= kMaxTags) return;
  ControlLink& link = links_[tag];
  // A used link takes over the tag entirely, so its TagViews entry is not refreshed. A link
  // without a parameter passes 0 and shows its placeholder text.
  if (link.inUse()) {
    link.updateDisplay(link.paramIndex() >= 0 ? plugin_->getParameter(link.paramIndex()) : 0.0f);
    return;
  }
  TagViews& views = tagViews_[tag];
  if (!views.primary && !views.secondary) return;
  char text[kDisplayLength] = {};
  plugin_->getParameterDisplay(tag, text, kDisplayLength);
  const float value = plugin_->getParameter(tag);
  // The menu is refilled from the plain parameter value, while the primary control gets the
  // normalized one.
  if (views.secondary && views.type == kPresetMenuView)
    views.secondary->refill(plugin_->getParameterValue(tag));
  if (views.primary) {
    views.primary->setText(text);
    views.primary->setEntryValue(tag, value);
  }
}

void EditorBase::refreshKnobMode() {
  if (!plugin_ || knobModeTag_ < 0) return;
  // Below 0.5 means circular. The loops cover the main controls of links and the primary views;
  // list menus and preset menus are left out.
  const bool circular = plugin_->getParameter(knobModeTag_) < 0.5f;
  for (ControlLink& link : links_)
    if (link.control()) link.control()->setCircularMode(circular);
  for (int32_t tag = 0; tag < tagCount_; ++tag)
    if (tagViews_[tag].primary) tagViews_[tag].primary->setCircularMode(circular);
}

void EditorBase::togglePage() {
  if (!frame || !pages_[0] || !pages_[1]) return;
  // The direction follows from which page the frame holds now, not from secondPageShown_, which is
  // only updated afterwards.
  const bool toSecond = frame->isChild(pages_[0]);
  PageContainer* leaving = toSecond ? pages_[0] : pages_[1];
  PageContainer* coming = toSecond ? pages_[1] : pages_[0];
  // The page leaving is kept alive, so its controls and their state are there when it comes back.
  frame->removeView(leaving, false);
  CBitmap* background = pageBitmaps_[toSecond ? 1 : 0];
  // A page without a picture keeps the size of the page before it.
  if (background) {
    pageWidth_ = background->getWidth();
    pageHeight_ = background->getHeight();
  }
  frame->setSize(pageWidth_, pageHeight_);
  rect = ERect{0, 0, static_cast<VstInt16>(pageHeight_), static_cast<VstInt16>(pageWidth_)};
  frame->addView(coming);
  secondPageShown_ = toSecond;
  frame->setDirty();
}

// ---- Building ----

CBitmap* EditorBase::getBitmap(int32_t resourceId) {
  auto* bitmap = new CBitmap(resourceId);
  // The bitmap is returned whether or not the list accepted it, so callers check that it is loaded
  // or has a height before using it.
  bitmaps_.record(bitmap);
  return bitmap;
}

bool EditorBase::canBuild(PageContainer* page) const {
  return page && plugin_;
}

// Takes over the control even on failure: if nothing can be built, it is forgotten here and the
// caller must not use it again.
void EditorBase::addControl(MultiValueControl* control, int32_t tag, PageContainer* page) {
  if (!control) return;
  if (!canBuild(page)) {
    control->forget();
    return;
  }
  tag = clampTag(tag);
  // Entered in the table before refreshParameter, which finds the control through it; the control
  // thus has its text and value before the page gets it.
  tagViews_[tag].primary = control;
  control->setDefaultValue(plugin_->getParameterDefault(tag));
  refreshParameter(tag);
  page->addView(control);
}

void EditorBase::addMenuControl(PresetMenu* menu, int32_t tag, PageContainer* page) {
  if (!menu) return;
  if (!canBuild(page)) {
    menu->forget();
    return;
  }
  tag = clampTag(tag);
  tagViews_[tag].secondary = menu;
  menu->setDefaultValue(plugin_->getParameterDefault(tag));
  refreshParameter(tag);
  page->addView(menu);
}

void EditorBase::initLink(int32_t tag, PageContainer* page) {
  if (!canBuild(page)) return;
  links_[clampTag(tag)].init(clampTag(tag), this, plugin_, page);
}

void EditorBase::bindControl(PageContainer* page, int32_t tag, MultiValueControl* control) {
  if (!control) return;
  if (!canBuild(page)) {
    control->forget();
    return;
  }
  // bind leaves the parameter index alone, so initLink has to come first for a control that shows
  // a parameter.
  links_[clampTag(tag)].bind(kGenericLink, control, this, plugin_, page);
}

void EditorBase::addPageArea(PageContainer* page, int32_t tag, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
  if (!canBuild(page) || width <= 0 || height <= 0) return;
  tag = clampTag(tag);
  // A press goes straight to the plug-in through CommandButton's mouse handler, without passing
  // through valueChanged.
  auto* area = new CommandButton(CRect::fromSize(x, y, width, height), this, tag, plugin_,
                                 kTogglePageCommand, 0, 0);
  area->setType(kPageAreaView);
  addControl(area, tag, page);
  tagViews_[tag].type = kPageAreaView;
}

void EditorBase::addCommandButton(PageContainer* page, int32_t tag, int32_t command, int32_t a,
                                  int32_t b, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!canBuild(page) || width <= 0 || height <= 0) return;
  tag = clampTag(tag);
  addControl(
      new CommandButton(CRect::fromSize(x, y, width, height), this, tag, plugin_, command, a, b),
      tag, page);
}

void EditorBase::addStateSwitch(PageContainer* page, int32_t tag, int32_t x, int32_t y,
                                CBitmap* bitmap) {
  if (!canBuild(page) || !bitmap || !bitmap->isLoaded()) return;
  tag = clampTag(tag);
  ParamInfo info;
  plugin_->getParameterInfo(tag, info);
  // The strip holds one picture per value: a range 0..2 gives 3 states, and a strip 90 pixels high
  // gives 30 each. A strip with fewer rows than states divides to 0 and creates nothing.
  const int32_t states = std::max(info.max - info.min + 1, 1);
  const int32_t height = bitmap->getHeight() / states;
  if (height <= 0) return;
  addControl(
      new StateSwitch(CRect::fromSize(x, y, bitmap->getWidth(), height), this, tag, bitmap, states),
      tag, page);
  tagViews_[tag].type = kSwitchView;
}

void EditorBase::addIndicator(PageContainer* page, int32_t tag, int32_t x, int32_t y,
                              CBitmap* bitmap) {
  // The strip holds two pictures one above the other, so a height of 1 halves to 0 and creates
  // nothing.
  if (!canBuild(page) || !bitmap || bitmap->getHeight() / 2 <= 0) return;
  tag = clampTag(tag);
  auto* indicator = new Indicator(
      CRect::fromSize(x, y, bitmap->getWidth(), bitmap->getHeight() / 2), this, tag, bitmap);
  indicator->setType(kSwitchView);
  addControl(indicator, tag, page);
  tagViews_[tag].type = kSwitchView;
}

void EditorBase::addPresetMenu(PageContainer* page, int32_t tag, CBitmap* bitmap, int32_t x,
                               int32_t y, bool folders) {
  if (!canBuild(page) || !bitmap || !bitmap->isLoaded()) return;
  tag = clampTag(tag);
  const PresetFileList& list = folders ? plugin_->presetFolderList() : plugin_->presetProgramList();
  auto* menu = new PresetMenu(CRect::fromSize(x, y, bitmap->getWidth(), bitmap->getHeight()), this,
                              tag, bitmap, &list);
  menu->setFont(kFontNormal);
  menu->setFontColor(textColour_);
  // The type must be set before addMenuControl, whose refreshParameter refills the menu only for a
  // tag of this type.
  tagViews_[tag].type = kPresetMenuView;
  addMenuControl(menu, tag, page);
}

void EditorBase::addGridLink(PageContainer* page, int32_t tag, int32_t x, int32_t y,
                             int32_t columns, int32_t rows, CBitmap* bitmap) {
  if (!canBuild(page) || !bitmap || bitmap->getHeight() / 2 <= 0 || columns <= 0 || rows <= 0)
    return;
  tag = clampTag(tag);
  ControlLink& link = links_[tag];
  link.init(tag, this, plugin_, page);
  // The listener is the link, not the editor, so changes to the grid arrive in
  // ControlLink::valueChanged.
  auto* grid = new GridSelector(CRect::fromSize(x, y, bitmap->getWidth(), bitmap->getHeight() / 2),
                                &link, tag, columns, rows, true, bitmap, false);
  link.bind(kGridLink, grid, this, plugin_, page);
}

void EditorBase::addListMenu(PageContainer* page, const CColor& colour, CBitmap* bitmap,
                             int32_t tag, int32_t x, int32_t y) {
  if (!canBuild(page) || !bitmap || !bitmap->isLoaded()) return;
  tag = clampTag(tag);
  ControlLink& link = links_[tag];
  // Reads the definition that bindMenu needs to fill the menu; without it the entries would come
  // from whatever info_ held before.
  link.init(tag, this, plugin_, page);
  auto* menu = new ParamMenu(CRect::fromSize(x, y, bitmap->getWidth(), bitmap->getHeight()), &link,
                             tag, true, bitmap, nullptr, COptionMenu::kCheckStyle);
  menu->setFont(kFontSmall);
  menu->setFontColor(colour);
  link.bindMenu(menu);
}

void EditorBase::addNumericLink(PageContainer* page, int32_t tag, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  if (!canBuild(page) || width <= 0 || height <= 0) return;
  tag = clampTag(tag);
  ControlLink& link = links_[tag];
  // Must precede the display, whose constructor is given the definition held by the link.
  link.init(tag, this, plugin_, page);
  auto* display = new NumericDisplay(CRect::fromSize(x, y, width, height), &link, tag,
                                     page->getBackground(), link.info());
  display->setFont(kFontSmall);
  display->setAlignment(kCenterText);
  display->setFontColour(textColour_);
  link.bind(kNumericLink, display, this, plugin_, page);
}

void EditorBase::addFileButton(PageContainer* page, int32_t tag, const char* title,
                               const char* typeText, const char* pattern, const char* registryName,
                               int32_t mode, int32_t x, int32_t y, int32_t width, int32_t height,
                               const char* extraPattern1, const char* extraPattern2) {
  if (!canBuild(page) || width <= 0 || height <= 0) return;
  tag = clampTag(tag);
  auto* button = new FileButton(CRect::fromSize(x, y, width, height), this, tag, true);
  button->setTitle(title);
  button->setTypeText(typeText);
  button->setPattern(pattern);
  button->setExtraPattern(0, extraPattern1);
  button->setExtraPattern(1, extraPattern2);
  button->setRegistryName(registryName);
  button->setMode(mode);
  // Added last, once title, patterns and mode are set, so the page receives a fully configured
  // button.
  addControl(button, tag, page);
}
