// The library's entry points: VSTPluginMain, and main for older hosts. Only these two are
// exported (exports.map; Orbex.def on Windows).
#include <new>

#include "plugin/OrbexPlugin.h"
#include "vst/AudioEffect.h"
#include "vst/CSymbolName.h"

namespace {
AEffect* createEffect(audioMasterCallback host) {
  // A host that does not answer the version request is not a VST 2 host.
  if (AudioEffect::hostVersion(host) == 0) return nullptr;
  try {
    OrbexPlugin* plugin = new OrbexPlugin(host);
    return plugin->getAeffect();
  } catch (...) {
    // No memory for the object (or a part of it): the host gets no effect.
    return nullptr;
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  return createEffect(host);
}

// "main" cannot be declared as an ordinary function in C++; the assembler name gives the symbol.
extern "C" __attribute__((visibility("default"))) AEffect* orbexMainEntry(
    audioMasterCallback host) __asm__(VST_C_SYMBOL_NAME("main"));
extern "C" AEffect* orbexMainEntry(audioMasterCallback host) {
  return createEffect(host);
}
