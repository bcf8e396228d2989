// Instantiation: what a host does when it scans or inserts the plug-in: construction, open (the
// wavetables of the rate included) and the first resume (which reads the settings store). Close
// (which writes the store) is outside the timing. Once with the library loaded each time, as a
// scanning host does, and once in this process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/lib/VstPlugin.h"
#include "plugin/OrbexPlugin.h"

namespace {

// The settings store in a scratch folder, so the runs neither read nor change the user's.
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbex-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      folder = pattern;
      setenv("ORBEX_CONFIG_HOME", folder.c_str(), 1);
    }
  }
  ~ScratchStore() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

 private:
  std::string folder;
};

AEffect* inProcessEntry(audioMasterCallback host) {
  if (AudioEffect::hostVersion(host) == 0) return nullptr;
  return (new OrbexPlugin(host))->getAeffect();
}

void instantiate(benchmark::State& state, bool fromLibrary) {
  ScratchStore store;
  for (auto _ : state) {
    VstPlugin plugin;
    const bool loaded =
        fromLibrary ? plugin.load(ORBEX_PLUGIN_PATH) : plugin.loadEntry(inProcessEntry);
    if (!loaded) {
      state.SkipWithError(plugin.error().c_str());
      break;
    }
    plugin.open();
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(512);
    plugin.resume();
    benchmark::DoNotOptimize(plugin.effect());
    state.PauseTiming();
    plugin.close();
    state.ResumeTiming();
  }
}

void BM_InstantiationFromLibrary(benchmark::State& state) {
  instantiate(state, true);
}
void BM_InstantiationInProcess(benchmark::State& state) {
  instantiate(state, false);
}

}  // namespace

BENCHMARK(BM_InstantiationFromLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiationInProcess)->Unit(benchmark::kMillisecond);
