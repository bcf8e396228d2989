#include "editor/OrbexEditorRig.h"

#include "modules/ParamInfo.h"

namespace fs = std::filesystem;

OrbexEditorRig::OrbexEditorRig() : scratch_(fs::path(config_.path()) / "editor-files") {
  {
    VstHost::EntryScope scope(&host_);
    plugin_ = std::make_unique<OrbexPlugin>(VstHost::callback);
  }
  plugin_->getAeffect()->user = &host_;
  plugin_->open();
  plugin_->setSampleRate(44100.0f);
  plugin_->resume();
  // The plug-in makes its product editor; a plug-in built without one gets it here.
  editor_ = dynamic_cast<OrbexEditor*>(plugin_->getEditor());
  if (!editor_) {
    editor_ = new OrbexEditor(plugin_.get());
    plugin_->setEditor(editor_);
  }
  makePresetFolder();
}

OrbexEditorRig::~OrbexEditorRig() {
  editor_->close();
  plugin_->setEditor(nullptr);  // the editor goes while the plug-in is whole
  plugin_->suspend();
  plugin_->close();
  plugin_.reset();
}

// Programs saved by the plug-in itself, each with its own cutoff, so loading one shows.
void OrbexEditorRig::makePresetFolder() {
  presetRoot_ = scratch_ / "presets";
  fs::create_directories(presetRoot_ / "Bank A");
  fs::create_directories(presetRoot_ / "Bank B");
  // The same programs in the folder itself and in each bank, so every bank lists them.
  for (const fs::path& folder : {presetRoot_, presetRoot_ / "Bank A", presetRoot_ / "Bank B"}) {
    for (int32_t k = 0; k < kProgramCount; ++k) {
      plugin_->setParameter(kCutoffTag, programCutoff(k));
      const fs::path file = folder / ("Program " + std::to_string(k + 1) + ".fxp");
      ASSERT_TRUE(plugin_->savePresetFile(file.string().c_str()));
    }
  }
  plugin_->scanPresetDirectory(presetRoot_.string().c_str());
}

void OrbexEditorRig::open() {
  ASSERT_TRUE(editor_->open(nullptr));
}

void OrbexEditorRig::close() {
  editor_->close();
}

CPoint OrbexEditorRig::centreOf(const orbex_layout::LayoutRow& row) {
  const CRect r = row.rect();
  return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::string OrbexEditorRig::display(int32_t tag) {
  char text[kMaxTextLength + 1] = {};
  plugin_->getParameterDisplay(tag, text, sizeof text);
  return text;
}

float OrbexEditorRig::positionOf(int32_t tag, int32_t value) {
  ParamInfo info;
  plugin_->getParameterInfo(tag, info);
  if (info.max <= info.min) return 0.0f;
  return float(value - info.min) / float(info.max - info.min);
}
