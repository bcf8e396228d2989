#pragma once
// Shared by the fuzz targets that feed a whole Orbex instance: the failure check, silent message
// boxes, an instance holding a known sound away from the defaults (so a refused load that reset
// anything would show), chunks of it, and one rendered note that must stay finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/TempFolder.h"
#include "plugin/OrbexPlugin.h"
#include "vst/AEffectX.h"

namespace fuzzsupport {

inline void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct SilentBoxes : platform::MessageDialog {
  Answer present(const std::string&, const std::string&, Kind) override { return Answer::Ok; }
};

// Opened and resumed at 44.1 kHz, kept to the end of the process. Settings the fuzzing user
// keeps must not shape it.
inline OrbexPlugin* openWithKnownSound() {
  setenv("ORBEX_CONFIG_HOME", (platform::TempFolder::path() + "/orbex-fuzz-no-config").c_str(), 1);
  OrbexPlugin* plugin = new OrbexPlugin(nullptr);
  plugin->open();
  plugin->setSampleRate(44100.0f);
  plugin->resume();
  plugin->wavetable(0).setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSquare2);
  plugin->orbexVoice(0).filter().setNormalized(0, VoiceFilter::kCutoff, 0.3f);
  plugin->orbexInstrument().chorus().setValue(0, Chorus::kMode, 0);
  return plugin;
}

inline std::vector<uint8_t> chunkOf(OrbexPlugin& plugin, bool isPreset) {
  void* data = nullptr;
  const VstInt32 size = plugin.getChunk(&data, isPreset);
  check(size > 0 && data);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

inline void renderNote(OrbexPlugin& plugin) {
  VstMidiEvent note = {};
  note.type = kVstMidiType;
  note.byteSize = sizeof note;
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  VstEvents events = {};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&note);
  plugin.processEvents(&events);
  static float left[256], right[256];
  float* outputs[] = {left, right};
  plugin.processReplacing(nullptr, outputs, 256);
  for (float sample : left) check(std::isfinite(sample));
  for (float sample : right) check(std::isfinite(sample));
}

}  // namespace fuzzsupport
