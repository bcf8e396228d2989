// Editor open: the frame, the pages and their controls, the pictures and the first full draw.
// Offscreen through the plug-in's snapshot request (open, draw, copy out, close), and in an X11
// window of a host under a private Xvfb: the first open of a new instance (its pictures not yet
// decoded) and a later open. Closing is outside the timing of the window cases. Target: 30 ms.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PluginStart.h"
#include "host/lib/VstPlugin.h"
#include "support/PrivateXServer.h"
#include "support/ScratchConfig.h"
#include "vst/EditorSnapshot.h"

namespace {

constexpr int kEditorWidth = 724;
constexpr int kEditorHeight = 266;

bool loadPlugin(VstPlugin& plugin, benchmark::State& state) {
  return startLoadedPlugin(plugin, plugin.load(ORBEX_PLUGIN_PATH), state);
}

void BM_EditorOpenOffscreen(benchmark::State& state) {
  testsupport::ScratchConfig config;
  VstPlugin plugin;
  if (!loadPlugin(plugin, state)) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(kEditorWidth) * kEditorHeight);
  for (auto _ : state) {
    EditorSnapshot request;
    request.pixels = pixels.data();
    request.capacity = static_cast<VstIntPtr>(pixels.size());
    if (plugin.vendorSpecific(kEditorSnapshotRequest, kEditorSnapshotKind, &request, 0.0f) != 1) {
      state.SkipWithError("the plug-in did not draw its editor");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_EditorOpenOffscreen)->Unit(benchmark::kMillisecond);

// The private server and a host window on it, made once for the X11 cases.
struct HostScreen {
  testsupport::PrivateXServer server;
  Display* display = nullptr;
  Window window = 0;
  std::string problem;

  HostScreen() {
    if (!server.start(problem)) return;
    display = XOpenDisplay(nullptr);
    if (!display) {
      problem = "no connection to the private X server";
      return;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kEditorWidth,
                                 kEditorHeight, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
  }
  ~HostScreen() {
    if (display) XCloseDisplay(display);
  }
  void* parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
};

HostScreen& hostScreen() {
  static HostScreen screen;
  return screen;
}

void openInWindow(benchmark::State& state, bool freshInstance) {
  HostScreen& screen = hostScreen();
  if (!screen.problem.empty()) {
    state.SkipWithError(screen.problem.c_str());
    return;
  }
  testsupport::ScratchConfig config;
  auto plugin = std::make_unique<VstPlugin>();
  if (!loadPlugin(*plugin, state)) return;
  for (auto _ : state) {
    if (!plugin->editOpen(screen.parent())) {
      state.SkipWithError("effEditOpen failed");
      break;
    }
    plugin->editIdle();  // the first full draw
    XSync(screen.display, False);
    state.PauseTiming();
    plugin->editClose();
    if (freshInstance) {
      plugin = std::make_unique<VstPlugin>();
      if (!loadPlugin(*plugin, state)) break;
    }
    state.ResumeTiming();
  }
}

void BM_EditorFirstOpenInX11Window(benchmark::State& state) {
  openInWindow(state, true);
}
void BM_EditorReopenInX11Window(benchmark::State& state) {
  openInWindow(state, false);
}
BENCHMARK(BM_EditorFirstOpenInX11Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorReopenInX11Window)->Unit(benchmark::kMillisecond);

}  // namespace
