// The library's entry points: VSTPluginMain, and main for older hosts. Only these two are
// exported (see exports.map).
#include <new>

#include "plugin/OrbexPlugin.h"
#include "vst/AudioEffect.h"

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

// "main" cannot be declared as an ordinary function in C++; the assembler name gives the symbol,
// spelt as the target spells C names (with the leading underscore of 32-bit Windows).
#define ORBEX_QUOTED(text) #text
#define ORBEX_C_SYMBOL(prefix, name) ORBEX_QUOTED(prefix) name
extern "C" __attribute__((visibility("default"))) AEffect* orbexMainEntry(
    audioMasterCallback host) __asm__(ORBEX_C_SYMBOL(__USER_LABEL_PREFIX__, "main"));
extern "C" AEffect* orbexMainEntry(audioMasterCallback host) {
  return createEffect(host);
}
