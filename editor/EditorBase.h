#pragma once
// The framework's plug-in editor: a frame with two pages (the main page and a second page), a
// tag table binding each host parameter entry to the controls that show and change it (a
// ControlLink and a TagViews per tag), the skin bitmaps, and the two-way flow of values:
//   controls -> plug-in: valueChanged (here or in a ControlLink) sends automated sets, steps
//   and texts;
//   plug-in -> controls: onParameterChanged queues the tag (TagQueue) and idle refreshes what
//   is queued, or everything after requestFullRefresh or a queue overflow.
//
// Threads: open, close, idle, the mouse and key handlers and valueChanged run on the host's
// user-interface thread (the thread that opened the editor). onParameterChanged and
// requestFullRefresh may come from any thread, the host's audio thread included: there they
// only queue (no lock, no allocation, no control touched), and idle does the rest.
//
// Lifecycle: constructed by the plug-in's constructor (it announces itself to the plug-in as
// its ParameterEditor until it is destroyed); open builds every control anew (buildLayout),
// close releases them; links keep their kind and parameter over a close.

#include <atomic>
#include <cstdint>
#include <thread>

#include "editor/BitmapList.h"
#include "editor/ControlLink.h"
#include "editor/TagQueue.h"
#include "editor/TagViews.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CColor.h"
#include "gui/CControlListener.h"
#include "plugin/ParameterEditor.h"

class CBitmap;
class KnobControl;
class MultiValueControl;
class PageContainer;
class PluginBase;
class PresetMenu;

class EditorBase : public AEffGUIEditor, public CControlListener, public ParameterEditor {
 public:
  static constexpr int32_t kMaxTags = 850;
  static constexpr int32_t kPageCount = 2;
  static constexpr int32_t kDisplayLength = 320;  // bytes of a display text
  static constexpr int32_t kTogglePageCommand = 51;
  static constexpr int32_t kKeyDownCommand = 5;
  static constexpr int32_t kKeyUpCommand = 6;
  static constexpr int32_t kPresetMenuSteps = 127;
  static constexpr uint32_t kIdleWaitMilliseconds = 50;
  static constexpr int32_t kIdleWaits = 5;

  EditorBase(PluginBase* plugin, int32_t tagCount, int32_t pageBitmapId0, int32_t pageBitmapId1);
  ~EditorBase() override;

  // ---- From the host (user-interface thread) ----
  // Frame and pages, the product's layout, the knob mode; false without a plug-in.
  bool open(void* parentWindow) override;
  void close() override;
  // The plug-in's idle, then the queued refreshes, then the frame's redraw.
  void idle() override;
  void postUpdate() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  // 0 and 1 select circular knob movement, 2 (and above) linear. True.
  bool setKnobMode(VstInt32 mode) override;
  // The editor drawn offscreen at a page and zoom into the request's buffer, while it is not
  // open in a host window (EditorSnapshot.cpp).
  bool snapshot(EditorSnapshot& request) override;

  // ---- From the controls registered with addControl / addMenuControl ----
  void valueChanged(CDrawContext* context, CControl* control) override;

  // ---- In the framework's order ----
  virtual void resetTables();
  void requestFullRefresh() override;             // any thread
  void onParameterChanged(int32_t tag) override;  // any thread
  virtual void refreshAll();
  virtual void refreshParameter(int32_t tag);
  void togglePage() override;

  // ---- Building operations for the product's layout (user-interface thread, in open) ----
  // Positions are pixels from the page's top left; tags are clamped to 0..849. Nothing is
  // created without a page, a plug-in, the bitmap needed, or a positive size. A knob or value
  // spinner is bound through its tag's link, which is its listener:
  //   initLink(tag, page);
  //   bindControl(page, tag, new KnobControl(rect, &linkAt(tag), tag, strip, 55, 330, 0, false));
  CBitmap* getBitmap(int32_t resourceId);
  void addControl(MultiValueControl* control, int32_t tag, PageContainer* page);
  void addMenuControl(PresetMenu* menu, int32_t tag, PageContainer* page);
  void initLink(int32_t tag, PageContainer* page);
  // The tag's link becomes kind 13 with the control (the link may have no parameter: "- - -").
  void bindControl(PageContainer* page, int32_t tag, MultiValueControl* control);
  void addPageArea(PageContainer* page, int32_t tag, int32_t x, int32_t y, int32_t width,
                   int32_t height);
  void addCommandButton(PageContainer* page, int32_t tag, int32_t command, int32_t a, int32_t b,
                        int32_t x, int32_t y, int32_t width, int32_t height);
  void addStateSwitch(PageContainer* page, int32_t tag, int32_t x, int32_t y, CBitmap* bitmap);
  void addIndicator(PageContainer* page, int32_t tag, int32_t x, int32_t y, CBitmap* bitmap);
  // folders: the plug-in's bank (folder) list, otherwise its program (file) list.
  void addPresetMenu(PageContainer* page, int32_t tag, CBitmap* bitmap, int32_t x, int32_t y,
                     bool folders);
  void addGridLink(PageContainer* page, int32_t tag, int32_t x, int32_t y, int32_t columns,
                   int32_t rows, CBitmap* bitmap);
  void addListMenu(PageContainer* page, const CColor& colour, CBitmap* bitmap, int32_t tag,
                   int32_t x, int32_t y);
  void addNumericLink(PageContainer* page, int32_t tag, int32_t x, int32_t y, int32_t width,
                      int32_t height);
  void addFileButton(PageContainer* page, int32_t tag, const char* title, const char* typeText,
                     const char* pattern, const char* registryName, int32_t mode, int32_t x,
                     int32_t y, int32_t width, int32_t height, const char* extraPattern1 = nullptr,
                     const char* extraPattern2 = nullptr);

  // ---- State ----
  bool isOpen() const { return isOpen_.load(); }
  bool secondPageShown() const { return secondPageShown_; }
  int32_t tagCount() const { return tagCount_; }
  PageContainer* page(int32_t index) const { return pages_[index == 0 ? 0 : 1]; }
  const ControlLink& link(int32_t tag) const { return links_[clampTag(tag)]; }
  const TagViews& tagViews(int32_t tag) const { return tagViews_[clampTag(tag)]; }
  int32_t recordedBitmapCount() const { return bitmaps_.count(); }
  int32_t pageWidth() const { return pageWidth_; }
  int32_t pageHeight() const { return pageHeight_; }
  int32_t knobModeTag() const { return knobModeTag_; }
  const CColor& textColour() const { return textColour_; }
  PluginBase* plugin() const { return plugin_; }
  bool refreshAllPending() const { return queue_.fullRefreshPending(); }
  int32_t queuedTagCount() { return queue_.size(); }

 protected:
  // The product's controls, built after the frame and pages exist.
  virtual void buildLayout() {}
  // Every control's knob movement from the knob mode parameter. User-interface thread.
  void refreshKnobMode();
  void setTextColour(const CColor& colour) { textColour_ = colour; }
  void setKnobModeTag(int32_t tag) { knobModeTag_ = tag; }
  ControlLink& linkAt(int32_t tag) { return links_[clampTag(tag)]; }
  static int32_t clampTag(int32_t tag);
  bool onUserInterfaceThread() const;

 private:
  bool canBuild(PageContainer* page) const;
  // Hands the controls' tags in 0 .. tagCount - 1.
  int32_t clampToTagCount(int32_t tag) const;
  void sendChangedEntries(MultiValueControl* control);
  void waitForIdleDrain();

  PageContainer* pages_[kPageCount] = {};
  CBitmap* pageBitmaps_[kPageCount] = {};
  CColor textColour_ = kWhiteCColor;
  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  PluginBase* plugin_;
  std::atomic<bool> isOpen_{false};
  bool idleEnabled_ = false;
  ControlLink links_[kMaxTags];
  TagViews tagViews_[kMaxTags];
  int32_t tagCount_;
  std::atomic<bool> idleBusy_{false};
  TagQueue queue_;
  bool secondPageShown_ = false;
  int32_t knobModeTag_ = -1;
  int32_t pageBitmapIds_[kPageCount];
  BitmapList bitmaps_;
  std::atomic<std::thread::id> userInterfaceThread_{};
};
