/*
 * Brings a loaded plug-in to its resumed state.
 */
#include "PluginStart.h"

bool startLoadedPlugin(VstPlugin& plugin, bool loaded, benchmark::State& state) {
  if (!loaded) {
    // SkipWithError returns normally, so callers must stop on false.
    state.SkipWithError(plugin.error().c_str());
    return false;
  }
  plugin.open();
  plugin.setSampleRate(44100.0f);
  plugin.setBlockSize(512);
  plugin.resume();
  return true;
}
