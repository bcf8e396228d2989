// Program chunks as a host hands them to setChunk: the bytes go, from a heap block of exactly
// their size (so the sanitizers catch a single byte read too far), into an Orbex instance that
// holds a known sound. A refused chunk leaves that sound exactly as it was; an accepted one
// answers its size; either way the instance is left unblocked and enabled, what it holds then
// writes out as a chunk that loads back to itself, and it renders finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PluginFuzzSupport.h"
#include "plugin/OrbexPlugin.h"
#include "vst/AEffectX.h"

namespace {

using fuzzsupport::check;
using fuzzsupport::renderNote;
using fuzzsupport::SilentBoxes;

struct Fixture {
  Fixture() : use(boxes), plugin(fuzzsupport::openWithKnownSound()), state(*plugin, true) {}
  SilentBoxes boxes;
  platform::MessageDialog::ScopedOverride use;
  OrbexPlugin* plugin;
  fuzzsupport::KnownState state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  OrbexPlugin& plugin = *fixture.plugin;
  fixture.state.restore();

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const VstInt32 taken = plugin.setChunk(bytes.get(), static_cast<VstInt32>(size), true);
  check(!plugin.isBlocked() && plugin.orbexInstrument().isEnabled());
  const std::vector<uint8_t> after = fixture.state.holdingNow();
  if (taken == 0)
    check(after == fixture.state.known());
  else
    check(taken == static_cast<VstInt32>(size));
  plugin.idle();  // shows (and frees) a queued load message
  renderNote(plugin);
  return 0;
}
