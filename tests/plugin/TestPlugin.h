#pragma once
// A framework plug-in with fake instruments and voices, constructed directly behind a VstHost,
// for the unit tests of PluginBase. The fakes count what the framework asks of them; the
// instrument adds a constant into its outputs so routing shows in the buffers.

#include <atomic>
#include <memory>
#include <vector>

#include "host/lib/VstHost.h"
#include "plugin/OrbexPlugin.h"
#include "plugin/PluginBase.h"

namespace plugintest {

class FakeInstrument : public InstrumentEngine {
 public:
  static constexpr float kLevel = 0.25f;

  void setSampleRate(float rate) override { lastRate = rate; }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void panic() override { ++panics; }
  void changedModules(int32_t instrument) override { refreshed.push_back(instrument); }
  void processBlock(float* left, float* right, int32_t frames) override {
    inBlock.store(true);
    while (holdInBlock.load()) {
    }
    for (int32_t i = 0; i < frames; ++i) {
      left[i] += kLevel;
      if (right != left) right[i] += kLevel;
    }
    ++blocks;
    inBlock.store(false);
  }
  void handleMidiEvent(const QueuedMidiEvent& event) override { midi.push_back(event); }

  float lastRate = 0.0f;
  int suspends = 0, resumes = 0, panics = 0;
  std::atomic<int> blocks{0};
  std::atomic<bool> holdInBlock{false};
  std::atomic<bool> inBlock{false};
  std::vector<int32_t> refreshed;
  std::vector<QueuedMidiEvent> midi;
};

class FakeVoice : public VoiceBase {
 public:
  struct NoteCall {
    int32_t instrument, note, velocity;
    bool stolen, legato;
  };
  void setSampleRate(float rate) override { lastRate = rate; }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void changedModules(int32_t instrument) override { refreshed.push_back(instrument); }
  void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato) override {
    ons.push_back({instrument, event.note, event.velocity, stolen, legato});
  }
  void noteOffModules(int32_t instrument, const NoteEvent& event) override {
    offs.push_back({instrument, event.note, event.velocity, false, false});
  }
  float lastRate = 0.0f;
  int suspends = 0, resumes = 0;
  std::vector<int32_t> refreshed;
  std::vector<NoteCall> ons, offs;
};

// The framework with the product's construction values (changeable per test), fake voices and,
// unless told otherwise, one fake instrument installed by open.
class TestPlugin : public PluginBase {
 public:
  explicit TestPlugin(const PluginSetup& setup, bool withInstrument = true)
      : PluginBase(setup), withInstrument_(withInstrument) {}
  ~TestPlugin() override { stopIdleWork(); }

  void open() override {
    if (isOpen()) return;
    PluginBase::open();
    if (!isOpenComplete()) return;
    setOutputCounts(1, 0);
    globalSettings().setValue(0, GlobalSettings::kStereoOuts, 1);
    globalSettings().setValue(0, GlobalSettings::kMonoOuts, 0);
    for (int32_t v = 0; v < voiceCount() && v < kFakeVoices; ++v) setVoice(v, &voices[v]);
    if (withInstrument_) setInstrument(0, &instrumentFake);
    ++opens;
  }
  bool selectProgram(int32_t instrument, int32_t program) override {
    programSelections.push_back({instrument, program});
    selectedProgram.store(program);
    return true;
  }
  void parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) override {
    parameterChanges.push_back({instrument, module, parameter});
  }
  void setTempo(float bpm) override {
    tempos.push_back(bpm);
    PluginBase::setTempo(bpm);
  }

  using PluginBase::clearOutputs;
  using PluginBase::configureOutputs;
  using PluginBase::renderCycle;
  using PluginBase::setInstrument;
  using PluginBase::setOutputCounts;

  struct Selection {
    int32_t instrument, program;
  };
  struct Change {
    int32_t instrument;
    ModuleBase* module;
    int32_t parameter;
  };
  static constexpr int32_t kFakeVoices = 24;
  FakeInstrument instrumentFake;
  FakeVoice voices[kFakeVoices];
  int opens = 0;
  std::atomic<int32_t> selectedProgram{-1};  // readable while the idle worker runs
  std::vector<Selection> programSelections;
  std::vector<Change> parameterChanges;
  std::vector<float> tempos;

 private:
  bool withInstrument_;
};

// The product's setup with a host callback (or none).
inline PluginSetup productSetup(audioMasterCallback host = VstHost::callback) {
  return OrbexPlugin::productSetup(host);
}

// A plug-in constructed behind a VstHost the test configures first.
template <typename Plugin = TestPlugin>
struct Hosted {
  VstHost host;
  std::unique_ptr<Plugin> plugin;

  template <typename... Args>
  void make(Args&&... args) {
    VstHost::EntryScope scope(&host);
    plugin = std::make_unique<Plugin>(std::forward<Args>(args)...);
    plugin->getAeffect()->user = &host;
  }
  Plugin* operator->() { return plugin.get(); }
};

}  // namespace plugintest
