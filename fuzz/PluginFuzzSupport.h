#pragma once
// Shared by the fuzz targets that feed a whole Orbex instance: the failure check, silent message
// boxes, an instance holding a known sound away from the defaults (so a refused load that reset
// anything would show), chunks of it, one rendered note that must stay finite, and the cheap way
// back to the known state between inputs.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/TempFolder.h"
#include "plugin/AudioBlockFreeingVoices.h"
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

// Every input starts from the known chunk. Loading it is most of an input's cost, so it is only
// loaded again when the last input left something else; otherwise the voices the last note
// started are freed and their count cleared, as a load does: all a render leaves in a chunk.
class KnownState {
 public:
  // After a note and the cheap restore the chunk must be the known one again, or skipping the
  // load would carry one input's render into the next.
  KnownState(OrbexPlugin& plugin, bool isPreset)
      : plugin_(plugin), isPreset_(isPreset), known_(chunkOf(plugin, isPreset)) {
    checkRoundTrip(known_);
    renderNote(plugin_);
    restore();
    check(chunkOf(plugin_, isPreset_) == known_);
  }
  const std::vector<uint8_t>& known() const { return known_; }

  void restore() {
    if (holdsKnown_) {
      AudioBlockFreeingVoices block(plugin_, 0);
      plugin_.instrumentSettings().setValue(0, InstrumentSettings::kNotesOn, 0);
      return;
    }
    const VstInt32 size = static_cast<VstInt32>(known_.size());
    check(plugin_.setChunk(known_.data(), size, isPreset_) == size);
    holdsKnown_ = true;
  }
  // What the instance now holds, as a chunk that must load back to itself. The known chunk's
  // own round trip is not repeated for every input that left it in place.
  std::vector<uint8_t> holdingNow() {
    std::vector<uint8_t> now = chunkOf(plugin_, isPreset_);
    holdsKnown_ = now == known_;
    if (!holdsKnown_) checkRoundTrip(now);
    return now;
  }
  void checkRoundTrip(const std::vector<uint8_t>& chunk) {
    const VstInt32 size = static_cast<VstInt32>(chunk.size());
    check(plugin_.setChunk(const_cast<uint8_t*>(chunk.data()), size, isPreset_) == size);
    check(chunkOf(plugin_, isPreset_) == chunk);
  }

 private:
  OrbexPlugin& plugin_;
  bool isPreset_;
  std::vector<uint8_t> known_;
  bool holdsKnown_ = true;
};

}  // namespace fuzzsupport
