// The product editor offscreen: opening it (frame, both pages, every control, the first
// paint) at 100 % and 200 %, and a full refresh of all 97 tags with its repaint.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/EditorZoom.h"
#include "editor/OrbexEditor.h"
#include "gui/OffscreenWindow.h"
#include "gui/WindowSystem.h"
#include "plugin/OrbexPlugin.h"
#include "support/ScratchConfig.h"

namespace {

// A plug-in without a host, opened and resumed, with its product editor.
struct EditorBench {
  EditorBench() : plugin(nullptr) {
    plugin.open();
    plugin.setSampleRate(44100.0f);
    plugin.resume();
    editor = dynamic_cast<OrbexEditor*>(plugin.getEditor());
    if (!editor) {
      editor = new OrbexEditor(&plugin);
      plugin.setEditor(editor);
    }
  }
  ~EditorBench() {
    editor->close();
    plugin.setEditor(nullptr);
    plugin.suspend();
    plugin.close();
  }
  testsupport::ScratchConfig config;  // the zoom written here stays out of the user's store
  OrbexPlugin plugin;
  OrbexEditor* editor = nullptr;
  OffscreenWindowSystem offscreen;
  WindowSystem::ScopedOverride useOffscreen{offscreen};
};

void BM_OrbexEditorOpen(benchmark::State& state) {
  EditorBench bench;
  editor_zoom::savePercent(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    if (!bench.editor->open(nullptr)) {
      state.SkipWithError("the editor did not open");
      break;
    }
    bench.editor->idle();  // the first paint
    state.PauseTiming();
    bench.editor->close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OrbexEditorOpen)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_OrbexEditorFullRefresh(benchmark::State& state) {
  EditorBench bench;
  if (!bench.editor->open(nullptr)) {
    state.SkipWithError("the editor did not open");
    return;
  }
  for (auto _ : state) {
    bench.editor->requestFullRefresh();
    bench.editor->idle();
  }
}
BENCHMARK(BM_OrbexEditorFullRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
