#pragma once
// The product editor over an in-process plug-in, opened offscreen, with a scratch settings
// store and a preset folder of its own (two banks, three programs) for the menus and buttons.
//
//   OrbexEditorRig rig;         // plug-in open and resumed, editor made
//   rig.open();                 // offscreen at the stored zoom; rig.window() drives it
//   rig.window().click(rig.centreOf(11));

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/OrbexEditor.h"
#include "editor/OrbexLayout.h"
#include "gui/OffscreenWindow.h"
#include "gui/WindowSystem.h"
#include "host/lib/VstHost.h"
#include "plugin/OrbexPlugin.h"
#include "support/ScratchConfig.h"

class OrbexEditorRig {
 public:
  static constexpr int32_t kProgramCount = 3;
  static constexpr int32_t kCutoffTag = 11;
  // The cutoff each program of the preset folder was saved with.
  static float programCutoff(int32_t program) { return 0.2f + 0.3f * program; }

  OrbexEditorRig();
  ~OrbexEditorRig();

  void open();
  void close();
  OrbexPlugin& plugin() { return *plugin_; }
  OrbexEditor& editor() { return *editor_; }
  OffscreenWindow& window() { return *offscreen_.lastWindow(); }
  const std::filesystem::path& presetRoot() const { return presetRoot_; }
  const std::filesystem::path& scratch() const { return scratch_; }

  // The middle of a row's control, in page coordinates.
  static CPoint centreOf(const orbex_layout::LayoutRow& row);
  // A tag's normalized position for an integer value (as a list item or a step).
  float positionOf(int32_t tag, int32_t value);
  // The editor's own display text of a tag (as the host shows it, 319 characters at most).
  std::string display(int32_t tag);

 private:
  void makePresetFolder();

  testsupport::ScratchConfig config_;  // first: the plug-in reads the store while it starts
  std::filesystem::path scratch_;
  std::filesystem::path presetRoot_;
  VstHost host_;
  std::unique_ptr<OrbexPlugin> plugin_;
  OrbexEditor* editor_ = nullptr;  // owned by the plug-in
  OffscreenWindowSystem offscreen_;
  WindowSystem::ScopedOverride useOffscreen_{offscreen_};
};
