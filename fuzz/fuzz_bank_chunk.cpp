// Bank chunks as a host hands them to setChunk: the bytes go, from a heap block of exactly their
// size, into an Orbex instance that holds a known bank. A refused bank leaves the program and the
// global settings exactly as they were; whatever the bank holds, the output counts stay one
// stereo pair and no mono output, the instance is left unblocked, what it holds then writes out
// as a bank that loads back to itself, and it renders finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PluginFuzzSupport.h"
#include "modules/ParamTable.h"
#include "plugin/OrbexPlugin.h"
#include "vst/AEffectX.h"

namespace {

using fuzzsupport::check;
using fuzzsupport::chunkOf;
using fuzzsupport::renderNote;
using fuzzsupport::SilentBoxes;

std::vector<uint8_t> globalRecord(OrbexPlugin& plugin) {
  const ParamTable* table = plugin.globalSettings().table();
  std::vector<uint8_t> bytes(static_cast<size_t>(table->stateSize(0)));
  check(table->writeState(bytes.data(), bytes.size(), 0) == static_cast<int32_t>(bytes.size()));
  return bytes;
}

OrbexPlugin* openWithKnownBank() {
  OrbexPlugin* plugin = fuzzsupport::openWithKnownSound();
  plugin->globalSettings().setValue(0, GlobalSettings::kVelCurve, 6);
  return plugin;
}

struct Fixture {
  Fixture()
      : use(boxes),
        plugin(openWithKnownBank()),
        state(*plugin, false),
        knownProgram(chunkOf(*plugin, true)),
        knownGlobal(globalRecord(*plugin)) {}
  SilentBoxes boxes;
  platform::MessageDialog::ScopedOverride use;
  OrbexPlugin* plugin;
  fuzzsupport::KnownState state;
  std::vector<uint8_t> knownProgram, knownGlobal;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  OrbexPlugin& plugin = *fixture.plugin;
  fixture.state.restore();

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const VstInt32 taken = plugin.setChunk(bytes.get(), static_cast<VstInt32>(size), false);
  check(!plugin.isBlocked());
  check(plugin.stereoOutputs() == 1 && plugin.monoOutputs() == 0);
  check(plugin.globalSettings().value(0, GlobalSettings::kStereoOuts) == 1);
  check(plugin.globalSettings().value(0, GlobalSettings::kMonoOuts) == 0);
  if (taken == 0) {
    check(chunkOf(plugin, true) == fixture.knownProgram);
    check(globalRecord(plugin) == fixture.knownGlobal);
  } else {
    check(taken == static_cast<VstInt32>(size));
  }

  fixture.state.holdingNow();
  plugin.idle();
  renderNote(plugin);
  return 0;
}
