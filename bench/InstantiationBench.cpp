// Instantiation: what a host does when it scans or inserts the plug-in: construction, open (the
// wavetables of the rate included) and the first resume (which reads the settings store). Close
// (which writes the store) is outside the timing. Once with the library loaded each time, as a
// scanning host does (the first instance of a process: nothing of the library is left over), once
// in this process, and once as a second instance beside a running one (which shares the first
// one's waveform set). The memory figure is what a second instance adds to the heap.
//
// ORBEX_BENCH_PLUGIN names another Orbex.so for the library variant (to measure an older build
// with this harness); by default it is the one built beside this program.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "PluginStart.h"
#include "host/lib/VstPlugin.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

std::string libraryPath() {
  const char* other = std::getenv("ORBEX_BENCH_PLUGIN");
  return other && *other ? other : ORBEX_PLUGIN_PATH;
}

// Construction, open and the first resume at 44.1 kHz, as a host inserting the plug-in does them.
bool start(VstPlugin& plugin, bool fromLibrary, benchmark::State& state) {
  const bool loaded =
      fromLibrary ? plugin.load(libraryPath()) : plugin.loadEntry(testsupport::inProcessEntry);
  if (!startLoadedPlugin(plugin, loaded, state)) return false;
  benchmark::DoNotOptimize(plugin.effect());
  return true;
}

// One instance started per iteration; its close is outside the timing.
void timeInstantiations(benchmark::State& state, bool fromLibrary) {
  for (auto _ : state) {
    VstPlugin plugin;
    if (!start(plugin, fromLibrary, state)) break;
    state.PauseTiming();
    plugin.close();
    state.ResumeTiming();
  }
}

void BM_InstantiationFromLibrary(benchmark::State& state) {
  testsupport::ScratchConfig config;
  timeInstantiations(state, true);
}
void BM_InstantiationInProcess(benchmark::State& state) {
  testsupport::ScratchConfig config;
  timeInstantiations(state, false);
}

void BM_InstantiationBesideARunningInstance(benchmark::State& state) {
  testsupport::ScratchConfig config;
  VstPlugin running;
  if (!start(running, false, state)) return;
  timeInstantiations(state, false);
}

// Bytes in use on the heap (every arena, and the blocks the allocator maps by themselves).
size_t heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What an instance adds to the heap once it is constructed, open and resumed: the first one with
// the waveform set it builds, a second one beside it (sharing that set) without. The object
// itself is part of both.
void BM_InstanceMemory(benchmark::State& state) {
  testsupport::ScratchConfig config;
  const size_t empty = heapBytesInUse();
  VstPlugin first;
  if (!start(first, false, state)) return;
  const size_t firstBytes = heapBytesInUse() - empty;
  size_t secondBytes = 0;
  for (auto _ : state) {
    const size_t before = heapBytesInUse();
    VstPlugin second;
    if (!start(second, false, state)) break;
    secondBytes = heapBytesInUse() - before;
    state.PauseTiming();
    second.close();
    state.ResumeTiming();
  }
  state.counters["first_instance_bytes"] = static_cast<double>(firstBytes);
  state.counters["bytes_per_instance"] = static_cast<double>(secondBytes);
  state.counters["object_bytes"] = static_cast<double>(sizeof(OrbexPlugin));
}

}  // namespace

BENCHMARK(BM_InstantiationFromLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiationInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiationBesideARunningInstance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstanceMemory)->Unit(benchmark::kMillisecond);
