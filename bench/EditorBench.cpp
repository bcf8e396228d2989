// The editor's refresh costs, offscreen: a full refresh of every tag (what a program load or a
// host's updateDisplay asks for), and idle calls with nothing changed (the host's steady
// timer).

#include <benchmark/benchmark.h>

#include "editor/EditorBase.h"
#include "editor/KnobControl.h"
#include "editor/PageContainer.h"
#include "gui/OffscreenWindow.h"
#include "gui/WindowSystem.h"
#include "plugin/OrbexPlugin.h"
#include "support/ScratchConfig.h"

namespace {

// A knob on every one of the product's 97 tags, in rows over the main page: the most a full
// refresh can have to update and redraw.
class KnobPerTagEditor : public EditorBase {
 public:
  static constexpr int32_t kTags = 97;
  explicit KnobPerTagEditor(PluginBase* plugin) : EditorBase(plugin, kTags, 1, 25) {}

 protected:
  void buildLayout() override {
    CBitmap* strip = getBitmap(5);
    for (int32_t tag = 0; tag < kTags; ++tag) {
      const CRect where = CRect::fromSize(tag % 28 * 25, tag / 28 * 25, 25, 25);
      initLink(tag, page(0));
      bindControl(page(0), tag,
                  new KnobControl(where, &linkAt(tag), tag, strip, 55, 330.0f, 0.0f, false));
    }
  }
};

// The editor open offscreen over a plug-in at 44.1 kHz.
struct OpenEditor {
  OpenEditor() {
    plugin.open();
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    editor = new KnobPerTagEditor(&plugin);  // the plug-in owns its editor
    editor->open(nullptr);
    editor->idle();
  }
  ~OpenEditor() {
    editor->close();
    plugin.setEditor(nullptr);
    plugin.suspend();
    plugin.close();
  }

  testsupport::ScratchConfig config;  // the benchmark never touches the user's store
  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride useOffscreen{offscreen};
  OrbexPlugin plugin{nullptr};
  KnobPerTagEditor* editor = nullptr;
};

void BM_EditorFullRefresh(benchmark::State& state) {
  OpenEditor rig;
  for (auto _ : state) {
    rig.editor->requestFullRefresh();
    rig.editor->idle();
  }
  state.counters["tags"] = rig.editor->tagCount();
}
BENCHMARK(BM_EditorFullRefresh)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleUnchanged1000(benchmark::State& state) {
  OpenEditor rig;
  for (auto _ : state)
    for (int k = 0; k < 1000; ++k) rig.editor->idle();
}
BENCHMARK(BM_EditorIdleUnchanged1000)->Unit(benchmark::kMicrosecond);

}  // namespace
