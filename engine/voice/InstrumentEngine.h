#pragma once
// One instrument: the block loop that cuts a block at its events' offsets and renders the
// instrument's voices in chunks of at most 512 samples into the shared filter bus before
// post-processing, with the MIDI interpretation, the controller state with its smoothing and
// the shared LFO phases. It composes its event queue (EventQueue), mono key table
// (MonoKeyTable) and sustain pedal (SustainPedal), and is handed its voice pool and voices once
// (attachVoices).
//
// Threads: `queueEvent`, `processBlock` and everything they call run on the audio thread. The
// user-interface thread takes `renderLock` (long sleeps) around program loads and
// `parameterLock` (long sleeps) around parameter writes; `renderSegment` only tries the first
// (a load in progress skips the segment) and renders with or without the second.
//
// Controller values are floats: aftertouch and wheels 0..1 (the pitch wheel about -1..+1),
// the volume offset -1..0, the general-purpose controllers -1..+1.

#include <atomic>
#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/voice/ControllerSmoothing.h"
#include "engine/voice/EventQueue.h"
#include "engine/voice/ModuleHost.h"
#include "engine/voice/MonoKeyTable.h"
#include "engine/voice/QueuedMidiEvent.h"
#include "engine/voice/SpinLock.h"
#include "engine/voice/SustainPedal.h"
#include "engine/voice/VoicePool.h"

class EngineHost;
class VoiceBase;

class InstrumentEngine : public ModuleHost {
 public:
  // Events of one block (EventQueue).
  static constexpr int32_t kQueueCapacity = EventQueue::kCapacity;
  static constexpr int32_t kNoteOnLimit = EventQueue::kNoteOnLimit;
  static constexpr int32_t kPendingCapacity = EventQueue::kPendingCapacity;
  // A block's fade of the instrument's voices before it frees them.
  static constexpr float kFadeOutSeconds = 0.003f;
  static constexpr int32_t kControllerStepSamples = ControllerSmoothing::kStepSamples;
  static constexpr int32_t kSharedLfoPhases = 4;
  static constexpr int32_t kMaxVoicesLimit = 24;
  static_assert(SustainPedal::kCapacity == 2 * kMaxVoicesLimit, "two held note-offs per voice");

  // The controllers a voice can use as modulation sources, in source order (sources 4..13).
  enum Controller : int32_t {
    kChannelAftertouch,
    kPitchWheel,
    kModulationWheel,
    kBreath,
    kFoot,
    kExpression,
    kSmoothedControllers,  // the six above are smoothed (ControllerSmoothing)
    kGeneralPurpose1 = kSmoothedControllers,
    kGeneralPurpose2,
    kGeneralPurpose3,
    kGeneralPurpose4,
    kControllerCount
  };

  // outputChannels is clamped to 1..6.
  explicit InstrumentEngine(int32_t outputChannels = 2);

  // User-interface thread, while the plug-in opens. maxVoices is clamped to 1..24.
  virtual void init(EngineHost* plugin, int32_t instrumentIndex, int32_t maxVoices);
  // The pool the instrument's voices are assigned from and the voice of each of its slots
  // (voices[0 .. pool.voiceCount() - 1]; a null slot's voice counts as finished), handed over
  // once while the plug-in opens: rendering walks them without asking the plug-in. Both outlive
  // the instrument.
  void attachVoices(VoicePool* pool, VoiceBase* const* voices);

  // Shared LFO phases (cycles 0..1, increments in cycles per sample): advanced after every chunk.
  virtual void advanceLfoPhases(int32_t samples);
  // Asks the plug-in for the transport; the position includes the render position in the block.
  virtual bool songPosition(int32_t& samplesPerBar, int32_t& position);
  // At a note-on while the host plays: moves each tempo-synced shared phase to the nearest
  // phase the song position's tempo grid allows (whole bars apart).
  virtual void syncLfoPhases();

  // Audio thread. Sorted by offset (equal offsets keep their order). A note-on finding
  // kNoteOnLimit events queued is refused; an event that ends notes finding the queue full takes
  // the place of the latest queued event that does not, so no note is left hanging; anything
  // else finding it full is refused. Negative offsets count as 0.
  virtual void queueEvent(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
  // After the voices of a chunk: instruments without effects only update the active flag.
  virtual void postProcess(float* outL, float* outR, int32_t samples);
  // Audio thread: renders `frames` samples, adding into outL/outR (which may be the same
  // buffer), and handles the queued events at their offsets. An event offset at or past the
  // end of the block is handled at the end of the block.
  virtual void processBlock(float* outL, float* outR, int32_t frames);
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  // All notes off, then reset.
  virtual void panic();
  virtual void handleMidiEvent(const QueuedMidiEvent& event);
  // The same for three MIDI bytes (messages the plug-in delivers at the block start).
  void handleMidiEvent(uint8_t status, uint8_t data1, uint8_t data2) {
    handleMidiEvent(QueuedMidiEvent{0, status, data1, data2});
  }
  virtual void controlChange(int32_t number, int32_t value);
  // Once per chunk, before its voices: the smoothed controllers' trajectory through the chunk.
  virtual void prepareControllers(int32_t samples);
  // After a voice has run its control pass: the smoothed values reach the step of the chunk
  // that the voice's own 64-sample steps reached (VoiceBase::takeControllerSteps), which the
  // next voice then starts from; a voice that passed no step leaves them.
  void publishControllers(VoiceBase& voice);
  // After the chunk: the values of its last step.
  virtual void finishControllers();
  // Clamped to 1..maximum voices; clears the mono key table; 1 means mono.
  virtual void setPolyphony(int32_t voices);
  virtual int32_t polyphony() const { return polyphony_; }
  virtual void startNote(NoteEvent event);
  virtual void endNote(const NoteEvent& event);
  virtual void renderSegment(float* outL, float* outR, int32_t samples);
  virtual void releaseSustained();
  virtual void holdNote(const NoteEvent& event);
  virtual void allNotesOff();
  virtual void reset();
  virtual void noteOn(const NoteEvent& event);
  virtual void noteOff(const NoteEvent& event);

  // Shared phases are set to 0, then every module resumes.
  void resume() override;

  // Fading the instrument's voices out before the audio cycle is held off and they are freed,
  // so that a program change does not cut them dead. The user-interface thread asks; the audio
  // thread lowers the voices' sum to silence over kFadeOutSeconds, then lets the effects' tails
  // run out on silence, and from then on `fadedOut` answers true (until `cancelFadeOut`, which
  // restores the full level). Any thread may read `fadedOut`.
  void requestFadeOut() { fadeRequested_.store(true); }
  bool fadedOut() const { return fadedOut_.load(); }
  void cancelFadeOut() {
    fadeRequested_.store(false);
    fadedOut_.store(false);
  }
  // After a block freed the voices between two cycles of the audio thread (where no cycle could
  // fade them first), the voices' sum does not jump to silence at the next chunk: it falls from
  // its last value to 0 over kFadeOutSeconds. Only while the audio cycle is held off.
  void smoothVoiceLoss() { smoothLoss_.store(true); }
  // Seconds an instrument's effects still sound after their input fell silent.
  virtual float effectTailSeconds() const { return 0.0f; }

  // Bus wiring by the plug-in (buffers of kBusSamples floats): the instrument's filter bus,
  // cleared once per chunk, and the per-voice buses (oscillator and distortion bus), cleared
  // before each voice renders. Any may be null.
  void setBuses(float* instrumentBus, float* oscillatorBus, float* distortionBus);

  int32_t instrumentIndex() const { return instrument_; }
  int32_t maxVoices() const { return maxVoices_; }
  bool isMono() const { return mono_; }
  bool legatoAllowed() const { return legatoAllowed_; }
  bool isEnabled() const { return enabled_; }
  bool isActive() const { return active_; }
  int32_t outputChannels() const { return outputChannels_; }
  VoiceCounters& voiceCounters() { return counters_; }
  const VoiceCounters& voiceCounters() const { return counters_; }
  int32_t voicesInUse() const { return counters_.inUse; }
  // Note number of the latest note-on, -1 after reset. The plug-in writes it at voice start.
  int32_t lastNote() const { return lastNote_; }
  void setLastNote(int32_t note) { lastNote_ = note; }
  bool sustainPedalDown() const { return pedal_.isDown(); }
  int32_t queuedEvents() const { return events_.count(); }
  int32_t renderPosition() const { return renderPosition_; }
  // The instrument's own clock: samples of every block so far, up to the render position in
  // the current one. The voice pool's ages count in it.
  int64_t sampleTime() const { return blockStartSample_ + renderPosition_; }

  // Current controller values, read by the voices (stable addresses for the routes).
  const float* controllerSource(int32_t controller) const;
  float controllerValue(int32_t controller) const { return *controllerSource(controller); }
  float controllerTarget(int32_t controller) const;
  float volumeOffset() const { return volumeOffset_; }

  double sharedLfoPhase(int32_t k) const;
  // The plug-in sets the increments (cycles per sample) and sync flags from voice 0's LFOs.
  void setSharedLfo(int32_t k, double incrementPerSample, bool synced);
  void setSharedLfoPhase(int32_t k, double phase);

  // What the locks protect. The queue lock: the event queue while processBlock walks it
  // (events queued meanwhile wait in the pending ring). The render lock: a program load reads every
  // module record under it, so no segment renders from a half-loaded program (the audio side
  // only tries it and skips the segment). The parameter lock: the render holds it for a
  // segment, so a parameter write from the user-interface thread (value, derived values, the
  // playing copies) lands between two segments rather than inside one; it is an ordering, not
  // a guard of correctness, since every value written is atomic and both sides go ahead
  // without it when it is taken (the audio side never waits).
  SpinLock& queueLock() { return events_.lock(); }
  SpinLock& renderLock() { return renderLock_; }
  SpinLock& parameterLock() { return parameterLock_; }

 protected:
  // Renders one chunk of 1..512 samples at the output pointers.
  void renderChunk(float* outL, float* outR, int32_t samples);
  // The chunk's sounding voices in pool order, each through its own render with the per-voice
  // buses cleared before it; a finished voice is freed. An instrument may render them its way.
  virtual void renderVoices(float* outL, float* outR, int32_t samples);
  void clearVoiceBuses(int32_t samples);
  void finishBlock(int32_t frames);
  // The fade towards a block (requestFadeOut) on the chunk's voice sum.
  void applyFadeOut(int32_t samples);
  // The fall from the voices' last sum after a block (smoothVoiceLoss), added to the chunk's.
  void applyLossRamp(int32_t samples);

  EngineHost* plugin_ = nullptr;
  VoicePool* pool_ = nullptr;
  VoiceBase* const* voices_ = nullptr;
  int32_t instrument_ = 0;
  int32_t maxVoices_ = kMaxVoicesLimit;
  // Polyphony, mono flag and the shared LFO state below are also set by the user-interface
  // thread's reactions to parameter changes while the audio thread reads them.
  std::atomic<int32_t> polyphony_{kMaxVoicesLimit};
  std::atomic<bool> mono_{false};
  bool legatoAllowed_ = false;
  bool enabled_ = true;
  bool active_ = true;
  int32_t outputChannels_ = 2;
  VoiceCounters counters_;
  int32_t lastNote_ = -1;

  float* instrumentBus_ = nullptr;
  float* oscillatorBus_ = nullptr;
  float* distortionBus_ = nullptr;

 private:
  EventQueue events_;
  int32_t renderPosition_ = 0;
  int64_t blockStartSample_ = 0;
  SpinLock renderLock_;
  SpinLock parameterLock_;

  float controllers_[kControllerCount] = {};  // what the voices read
  ControllerSmoothing smoothing_;
  static_assert(ControllerSmoothing::kControllers == kSmoothedControllers, "one per controller");
  float volumeOffset_ = 0.0f;

  SustainPedal pedal_;
  MonoKeyTable monoKeys_;  // marked stale by setPolyphony; the next note clears it
  // The RPN number comes in two messages (CC 101 high, CC 100 low, in either order): the first
  // starts it and clears rpnComplete_, the second adds its half and sets it again, so data entry
  // (CC 6) acts only on a whole number. Any message other than a controller completes it.
  bool rpnComplete_ = true;
  int32_t rpnNumber_ = -1;

  std::atomic<bool> fadeRequested_{false};
  std::atomic<bool> fadedOut_{false};
  float fadeGain_ = 1.0f;      // audio thread
  int64_t silentSamples_ = 0;  // rendered at gain 0 since the fade ended
  std::atomic<bool> smoothLoss_{false};
  float lastBusSample_ = 0.0f;  // audio thread: the voices' sum at the end of the last chunk
  float lossLevel_ = 0.0f;      // audio thread: what is left of that sum after a block
  float lossStep_ = 0.0f;

  std::atomic<double> lfoPhases_[kSharedLfoPhases] = {};
  std::atomic<double> lfoIncrements_[kSharedLfoPhases] = {};
  std::atomic<bool> lfoSynced_[kSharedLfoPhases] = {};
};
