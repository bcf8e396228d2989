#pragma once
// A headless rig around one Orbex instance: make it at a rate, play notes, render, measure.
// The instance is either the built Orbex.so loaded through the host library (what a host
// sees), or an OrbexPlugin constructed in this process behind the same host (so a test can also
// reach the object). Either way it is driven through the VST 2 binary interface.
//
//   testsupport::PluginRig rig(testsupport::RigOptions::library(ORBEX_PLUGIN_PATH));
//   ASSERT_TRUE(rig.start()) << rig.error();
//   rig.noteOn(100, 60, 100);          // frame 100 of the next render
//   auto out = rig.render(44100);      // one second, in blocks of the rig's block size
//   EXPECT_GT(testsupport::peak(out.left), 0.1f);
//
// Configure rig.host() (product string, canDo answers, disconnected outputs, time) before
// start() or load(): the plug-in asks for some of it while it is constructed.
// One thread drives a rig, except that render may run on a second thread as a host's audio
// thread does.

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/VstEventList.h"
#include "host/lib/VstPlugin.h"

class OrbexPlugin;

namespace testsupport {

// The in-process twin of the library's entry function: an OrbexPlugin made in this process.
AEffect* inProcessEntry(audioMasterCallback host);

struct RigOptions {
  std::string libraryPath;  // empty: construct OrbexPlugin in this process
  float sampleRate = 44100.0f;
  int32_t blockSize = 512;

  static RigOptions library(const std::string& path) {
    RigOptions options;
    options.libraryPath = path;
    return options;
  }
  static RigOptions inProcess() { return RigOptions(); }
};

struct Rendered {
  std::vector<float> left;   // output 0
  std::vector<float> right;  // output 1
};

class PluginRig {
 public:
  explicit PluginRig(RigOptions options = RigOptions());
  ~PluginRig() = default;
  PluginRig(const PluginRig&) = delete;
  PluginRig& operator=(const PluginRig&) = delete;

  VstHost& host() { return plugin_.host(); }
  VstPlugin& plugin() { return plugin_; }
  // The in-process object; null for a loaded library or before load.
  OrbexPlugin* object() const;
  const std::string& error() const { return plugin_.error(); }

  // Only makes the instance (entry function); nothing else is called.
  bool load();
  // load (when not yet loaded), then open, sample rate, block size, buffers and resume: the order
  // most hosts use.
  bool start();

  // Events at a frame counted from the start of the next render call.
  void noteOn(int32_t frame, int32_t note, int32_t velocity, int32_t channel = 0);
  void noteOff(int32_t frame, int32_t note, int32_t channel = 0);
  void midi(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2);

  // Renders frames with processReplacing in blocks of at most the block size, handing each block
  // its events first. Outputs are set to `fill` before every block, so untouched samples show.
  Rendered render(int32_t frames, float fill = 0.0f);

 private:
  struct PendingEvent {
    int32_t frame;
    uint8_t status, data1, data2;
  };

  RigOptions options_;
  VstPlugin plugin_;
  VstEventList events_;
  std::vector<PendingEvent> pending_;
};

}  // namespace testsupport
