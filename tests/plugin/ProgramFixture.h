#pragma once
// Shared pieces of the program, chunk and FXP tests: an Orbex instance in this process behind
// the host library, sounds that differ from the defaults, a seeded chord rendered from it, a
// folder of preset files, and a recorder for message boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/ParamTable.h"
#include "platform/MessageDialog.h"
#include "platform/ScratchFolder.h"
#include "plugin/OrbexPlugin.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace programtest {

struct RecordingBoxes : platform::MessageDialog {
  Answer present(const std::string& caption, const std::string& text, Kind) override {
    boxes.push_back(caption + "|" + text);
    return Answer::Ok;
  }
  std::vector<std::string> boxes;
};

// A sound far from the defaults, different for each variant: oscillator waves and balance,
// filter type and cutoff, envelope times, distortion and chorus settings.
inline void shapeSound(OrbexPlugin& plugin, int32_t variant) {
  WavetableOscillator& osc1 = plugin.wavetable(0);
  WavetableOscillator& osc2 = plugin.wavetable(1);
  osc1.setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kSawtooth + variant);
  osc1.setValue(0, WavetableOscillator::kWave2, WavetableOscillator::kSquare1);
  osc1.setNormalized(0, WavetableOscillator::kBalance, 0.3f);
  osc2.setValue(0, WavetableOscillator::kWave1, WavetableOscillator::kOrgan1 + variant);
  OrbexVoice& voice = plugin.orbexVoice(0);
  voice.filter().setValue(0, VoiceFilter::kType, VoiceFilter::kLp24);
  voice.filter().setNormalized(0, VoiceFilter::kCutoff, 0.35f + 0.1f * static_cast<float>(variant));
  voice.filter().setNormalized(0, VoiceFilter::kResonance, 0.5f);
  voice.ampEnvelope().setNormalized(0, Envelope::kAttackTime, 0.2f);
  voice.ampEnvelope().setNormalized(0, Envelope::kReleaseTime, 0.1f);
  voice.distortion().setValue(0, Distortion::kType, Distortion::kSoft);
  voice.distortion().setNormalized(0, Distortion::kIntense, 0.6f);
  Chorus& chorus = plugin.orbexInstrument().chorus();
  chorus.setValue(0, Chorus::kMode, 0);
  chorus.setNormalized(0, Chorus::kTimeSpread, 0.7f);
  chorus.setNormalized(0, Chorus::kWet, 0.8f);
  // What a load does after reading the records: everything derived from the values follows.
  plugin.refreshInstrument(0);
}

// A started instance made in this process, reached both through the binary interface and as
// the object.
struct Instance {
  Instance() : rig(testsupport::RigOptions::inProcess()) {
    EXPECT_TRUE(rig.start()) << rig.error();
  }
  OrbexPlugin& object() { return *rig.object(); }
  VstPlugin& vst() { return rig.plugin(); }
  std::vector<uint8_t> programChunk() { return vst().getChunk(true); }
  std::vector<uint8_t> bankChunk() { return vst().getChunk(false); }

  // A three-note chord for a second, released for half a second, with the random generator
  // seeded just before: the same sound renders the same samples.
  testsupport::Rendered chord(uint32_t seed = 7) {
    object().random().seed(seed);
    for (int32_t note : {48, 55, 64}) rig.noteOn(0, note, 100);
    testsupport::Rendered held = rig.render(44100);
    for (int32_t note : {48, 55, 64}) rig.noteOff(0, note);
    testsupport::Rendered tail = rig.render(22050);
    held.left.insert(held.left.end(), tail.left.begin(), tail.left.end());
    held.right.insert(held.right.end(), tail.right.begin(), tail.right.end());
    return held;
  }

  testsupport::PluginRig rig;
};

inline bool sameAudio(const testsupport::Rendered& a, const testsupport::Rendered& b) {
  return a.left == b.left && a.right == b.right;
}

// How far a rendering is from a reference as a listener would judge it, where sample identity
// cannot be had (voices keep some state from the notes they played before): the largest
// relative difference of the left channel's level over 50 ms windows in which the reference is
// audible, and the relative difference of its brightness (energy of the first difference over
// the energy).
struct SoundDistance {
  double level = 0.0;
  double brightness = 0.0;
};

inline SoundDistance distance(const testsupport::Rendered& got,
                              const testsupport::Rendered& reference) {
  constexpr size_t kWindow = 2205;
  constexpr double kAudible = 1e-3;
  SoundDistance d;
  const std::vector<float>& a = got.left;
  const std::vector<float>& b = reference.left;
  const size_t length = std::min(a.size(), b.size());
  double energyA = 0.0, energyB = 0.0, slopeA = 0.0, slopeB = 0.0;
  for (size_t start = 0; start + kWindow <= length; start += kWindow) {
    double windowA = 0.0, windowB = 0.0;
    for (size_t i = start; i < start + kWindow; ++i) {
      windowA += static_cast<double>(a[i]) * a[i];
      windowB += static_cast<double>(b[i]) * b[i];
      if (i > 0) {
        slopeA += (static_cast<double>(a[i]) - a[i - 1]) * (static_cast<double>(a[i]) - a[i - 1]);
        slopeB += (static_cast<double>(b[i]) - b[i - 1]) * (static_cast<double>(b[i]) - b[i - 1]);
      }
    }
    energyA += windowA;
    energyB += windowB;
    const double levelA = std::sqrt(windowA / kWindow), levelB = std::sqrt(windowB / kWindow);
    if (levelB > kAudible) d.level = std::max(d.level, std::fabs(levelA / levelB - 1.0));
  }
  if (energyA > 0.0 && energyB > 0.0 && slopeB > 0.0)
    d.brightness = std::fabs((slopeA / energyA) / (slopeB / energyB) - 1.0);
  return d;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The state record of one module kind's table for instrument 0, to compare sounds part by part.
inline std::vector<uint8_t> record(ModuleBase& module) {
  ParamTable* table = module.table();
  std::vector<uint8_t> bytes(static_cast<size_t>(table->stateSize(0)));
  table->writeState(bytes.data(), bytes.size(), 0);
  return bytes;
}

}  // namespace programtest
