#pragma once
// An in-process plug-in with a recording host, and a test editor over it opened offscreen.
//
//   testsupport::ScratchConfig config;  // first: the plug-in reads its settings store
//   EditorRig rig;                  // plug-in open at 44.1 kHz, editor made, not yet opened
//   rig.open();                     // offscreen frame; rig.window() drives it
//   rig.window().click(rig.centre(8));
//   rig.editor().idle();

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/EditorBase.h"
#include "gui/OffscreenWindow.h"
#include "gui/WindowSystem.h"
#include "host/lib/VstHost.h"
#include "plugin/OrbexPlugin.h"

// One control of each kind on real tags; `counting` counts refreshParameter calls per tag.
class TestEditor : public EditorBase {
 public:
  // Tags of the controls and where they stand.
  enum : int32_t {
    kKnobTag = 8,          // "Osc 1 Mix", 0..100, knob (link kind 13)
    kSwitchTag = 46,       // "Glide Mode", four values, state switch
    kGridTag = 10,         // "Filter Type", 4 x 1 grid
    kNumericTag = 40,      // "Mod Amount 1", -10000..10000 with 4 decimals
    kSpinnerTag = 51,      // "Precision", 90..100, value spinner (link kind 13)
    kListMenuTag = 28,     // "LFO 1 Wave", list menu
    kBankMenuTag = 68,     // bank (folder) preset menu
    kProgramMenuTag = 69,  // program (file) preset menu
    kUnboundTag = 93,      // a spinner on a link without parameter
    kIndicatorTag = 95,    // spread indicator
    kTextTag = 70,         // tuning file name, text display (second page)
    kKnobModeTag = 90,     // knob movement switch (second page)
    kImportTag = 84,       // file buttons
    kExportTag = 85,
    kOddModeTag = 88,   // a file button of mode 2
    kMainAreaTag = 62,  // page areas
    kSecondAreaTag = 89,
  };
  static inline const CRect kKnobRect{162, 25, 187, 50};
  static inline const CRect kSwitchRect{525, 82, 569, 100};
  static inline const CRect kGridRect{60, 195, 184, 207};
  static inline const CRect kNumericRect{355, 84, 391, 94};
  static inline const CRect kSpinnerRect{607, 147, 669, 162};
  static inline const CRect kListMenuRect{534, 19, 569, 32};
  static inline const CRect kUnboundRect{444, 128, 506, 143};
  static inline const CRect kImportRect{627, 220, 641, 235};
  static inline const CRect kExportRect{655, 220, 670, 235};
  static inline const CRect kOddModeRect{680, 220, 695, 235};
  static inline const CRect kMainAreaRect{50, 236, 320, 266};

  explicit TestEditor(PluginBase* plugin);

  void refreshParameter(int32_t tag) override;
  int32_t refreshes(int32_t tag) const { return refreshCounts_[tag]; }
  void clearRefreshes() { refreshCounts_.assign(kMaxTags, 0); }
  int32_t fullRefreshes() const { return fullRefreshes_; }
  void refreshAll() override;

  using EditorBase::linkAt;
  using EditorBase::refreshKnobMode;

 protected:
  void buildLayout() override;

 private:
  std::vector<int32_t> refreshCounts_ = std::vector<int32_t>(kMaxTags, 0);
  int32_t fullRefreshes_ = 0;
};

// One host request the editor made: automation or an edit bracket.
struct HostRequest {
  VstInt32 opcode;
  VstInt32 index;
  float value;
};

class EditorRig {
 public:
  EditorRig();
  ~EditorRig();

  void open();
  void close();
  OrbexPlugin& plugin() { return *plugin_; }
  TestEditor& editor() { return *editor_; }
  OffscreenWindow& window();
  VstHost& host() { return host_; }

  // Requests since the last clearRequests, in order (automation and edit brackets only).
  static std::vector<HostRequest> requests();
  static void clearRequests();
  static CPoint centre(const CRect& r) {
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

 private:
  VstHost host_;
  std::unique_ptr<OrbexPlugin> plugin_;
  TestEditor* editor_ = nullptr;  // owned by the plug-in
  OffscreenWindowSystem offscreen_;
  WindowSystem::ScopedOverride useOffscreen_{offscreen_};
};

// Every automated set on a visible entry lies inside a beginEdit / endEdit pair of that entry.
::testing::AssertionResult automationIsBracketed(const std::vector<HostRequest>& requests);
