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

#include "platform/MessageDialog.h"
#include "platform/TempFolder.h"
#include "plugin/OrbexPlugin.h"
#include "vst/AEffectX.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct SilentBoxes : platform::MessageDialog {
  Answer present(const std::string&, const std::string&, Kind) override { return Answer::Ok; }
};

std::vector<uint8_t> programChunk(OrbexPlugin& plugin) {
  void* data = nullptr;
  const VstInt32 size = plugin.getChunk(&data, true);
  check(size > 0 && data);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

struct Fixture {
  Fixture() : use(boxes) {
    // Settings the fuzzing user keeps must not shape the instance.
    setenv("ORBEX_CONFIG_HOME", (platform::TempFolder::path() + "/orbex-fuzz-no-config").c_str(),
           1);
    plugin = new OrbexPlugin(nullptr);  // kept to the end of the process
    plugin->open();
    plugin->setSampleRate(44100.0f);
    plugin->resume();
    // A sound away from the defaults: a refusal must keep it, a reset would lose it.
    plugin->wavetable(0).setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSquare2);
    plugin->orbexVoice(0).filter().setNormalized(0, VoiceFilter::kCutoff, 0.3f);
    plugin->orbexInstrument().chorus().setValue(0, Chorus::kMode, 0);
    known = programChunk(*plugin);
  }
  SilentBoxes boxes;
  platform::MessageDialog::ScopedOverride use;
  OrbexPlugin* plugin = nullptr;
  std::vector<uint8_t> known;
};

void renderNote(OrbexPlugin& plugin) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  OrbexPlugin& plugin = *fixture.plugin;
  const VstInt32 knownSize = static_cast<VstInt32>(fixture.known.size());
  check(plugin.setChunk(fixture.known.data(), knownSize, true) == knownSize);

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const VstInt32 taken = plugin.setChunk(bytes.get(), static_cast<VstInt32>(size), true);
  check(!plugin.isBlocked() && plugin.orbexInstrument().isEnabled());
  const std::vector<uint8_t> after = programChunk(plugin);
  if (taken == 0)
    check(after == fixture.known);
  else
    check(taken == static_cast<VstInt32>(size));

  const VstInt32 afterSize = static_cast<VstInt32>(after.size());
  check(plugin.setChunk(const_cast<uint8_t*>(after.data()), afterSize, true) == afterSize);
  check(programChunk(plugin) == after);
  plugin.idle();  // shows (and frees) a queued load message
  renderNote(plugin);
  return 0;
}
