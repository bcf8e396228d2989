#pragma once
// The audio cycle: the output configuration (stereo and mono counts, fitted to the host's pins
// at the first cycle), the readiness flags it needs, and the render of one host block (outputs
// cleared to the anti-denormal pattern, host tempo, audio messages, each instrument into the
// outputs its "Output" setting names, self-idle), and the host's transport as the engine asks
// for it.
//
// Which pins the host has connected is asked once per output configuration, not per block: the
// answers are kept until the counts change (a new configuration, a bank restore, open), and the
// next cycle asks again. Host calls that may take their time (updateDisplay) go to the idle side
// as messages.
//
// Audio thread, except where a comment says otherwise; the cycle allocates nothing, locks
// nothing and reads no clock but the millisecond timer.

#include <atomic>
#include <cstdint>

#include "plugin/AudioCycleGate.h"
#include "plugin/MessageHub.h"
#include "settings/GlobalSettings.h"
#include "settings/InstrumentSettings.h"
#include "vst/AEffectX.h"

class InstrumentEngine;

class AudioCycle {
 public:
  // What the cycle needs of the plug-in object around it.
  class Host {
   public:
    // The host's answer for one pin (a host callback).
    virtual bool pinConnected(int32_t output) = 0;
    // Pins announced to the host.
    virtual int32_t pinCount() = 0;
    // False for a host that is not recognised: its output layout is never adapted.
    virtual bool adaptsOutputLayout() = 0;
    virtual const VstTimeInfo* hostTime(VstInt32 wanted) = 0;
    virtual void tempoChanged(float beatsPerMinute) = 0;
    virtual void audioMessage(const PluginMessage& message) = 0;
    // Null when the slot holds none.
    virtual InstrumentEngine* engine(int32_t instrument) = 0;
    // The editor's full refresh (a flag its idle reads).
    virtual void outputLayoutShown() = 0;
    // True while the host's own idle calls keep coming (no self-idle then).
    virtual bool hostIdleRecent(uint32_t now) = 0;
    virtual bool opened() = 0;
    // The plug-in's readiness check (updateReady), which ends in AudioCycle::updateReady.
    virtual void recomputeReady() = 0;

   protected:
    ~Host() = default;
  };

  static constexpr uint32_t kSelfIdleIntervalMilliseconds = 250;
  // Pins whose connection is kept; a pin beyond them is asked at each use.
  static constexpr int32_t kCachedPins = 64;

  AudioCycle(Host& host, AudioCycleGate& gate, MessageHub& messages, GlobalSettings& global,
             InstrumentSettings& instruments, int32_t instrumentCount);

  // ---- The host's calls ----
  // Replacing: connected outputs get the pattern, then the instruments' sound.
  void processReplacing(float** outputs, VstInt32 frames);
  // Accumulating: the instruments' sound is added.
  void process(float** outputs, VstInt32 frames);

  // ---- Steps of a cycle (the framework's names) ----
  // Every connected output below the output total: the pattern, 512 values at a time.
  void clearOutputs(float** outputs, VstInt32 frames);
  // Nothing unless opened and ready (the first cycle configures the outputs first).
  void renderCycle(float** outputs, VstInt32 frames);
  // A known host's unconnected pins shrink the counts; message 76 and updateDisplay go to the
  // idle side.
  void configureOutputs();
  // The host's transport as the instruments' LFO sync asks for it at note-ons: samples of a 4/4
  // bar at `rate` and the song position in samples; false without a time record with tempo and
  // position, or when stopped.
  bool songPosition(double rate, int32_t& samplesPerBar, int32_t& position);

  // ---- Either thread ----
  // ready = usable setup and instruments, not blocked, rate valid, outputs configured.
  void updateReady(bool setupAndInstruments);
  // The counts as open or a restore sets them; the total is 2 x stereo + mono. The pins are
  // asked again at the next cycle.
  void setOutputCounts(int32_t stereo, int32_t mono);
  // The next cycle configures the outputs again (a bank restore).
  void markOutputsUnconfigured() { outputsConfigured_.store(false); }
  void setSampleRateValid(bool valid) { sampleRateValid_.store(valid); }
  // Self-idle starts counting from here (open).
  void setSelfIdleTime(uint32_t now) { lastSelfIdleTime_.store(now); }

  bool outputsConfigured() const { return outputsConfigured_.load(); }
  bool sampleRateValid() const { return sampleRateValid_.load(); }
  int32_t stereoOutputs() const { return stereoOutputs_.load(); }
  int32_t monoOutputs() const { return monoOutputs_.load(); }
  int32_t outputTotal() const { return outputTotal_.load(); }
  int64_t sampleCounter() const { return sampleCounter_.load(); }
  double lastTempo() const { return lastTempo_; }

 private:
  // The host's transport and tempo, before a render.
  void readHostTime();
  bool connected(int32_t output);
  void refreshPins();

  Host& host_;
  AudioCycleGate& gate_;
  MessageHub& messages_;
  GlobalSettings& global_;
  InstrumentSettings& instruments_;
  const int32_t instrumentCount_;

  std::atomic<bool> outputsConfigured_{false};
  std::atomic<bool> sampleRateValid_{false};
  std::atomic<int32_t> stereoOutputs_{0};
  std::atomic<int32_t> monoOutputs_{0};
  std::atomic<int32_t> outputTotal_{0};
  std::atomic<int64_t> sampleCounter_{0};
  std::atomic<uint32_t> lastSelfIdleTime_{0};
  double lastTempo_ = -1.0;  // beats per minute

  // The host's pin answers for outputs below the total; only the audio thread reads or writes
  // them, any thread marks them stale.
  std::atomic<bool> pinsStale_{true};
  bool pinConnected_[kCachedPins] = {};
};
