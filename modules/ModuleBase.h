#pragma once
// Base of every parameter-carrying object. A module owns no values: it points to the ParamTable
// its whole kind shares and, while it plays a note, to the row of the instrument it plays for.
//
// Parameter setters run on the thread that calls them (host, editor, controller assignment);
// note operations and pitch helpers run on the audio thread. The base takes no lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "modules/NoteEvent.h"
#include "modules/ParamTable.h"
#include "modules/TuningSource.h"

constexpr int32_t kMaxInstruments = 32;
constexpr int32_t kBusCount = 3;
constexpr int32_t kModulationInputs = 16;

class ModuleBase {
 public:
  ModuleBase();
  virtual ~ModuleBase();
  ModuleBase(const ModuleBase&) = delete;
  ModuleBase& operator=(const ModuleBase&) = delete;

  virtual void suspend() {}
  virtual void resume() {}
  // For every instrument: reset its set, then notify all parameters.
  virtual void resetParameters();
  // Per-instrument modules build their shared table here; `tableCell` is owned by the plug-in's
  // registration of the kind, so all instances of a kind share it.
  virtual void buildTable(ParamTable** tableCell, int32_t instrumentCount);
  // Single-set settings modules build theirs here.
  virtual void buildTable(ParamTable** tableCell);

  // Parameter interface; setters notify through `changed`.
  virtual void setNormalized(int32_t instrument, int32_t index, float position);
  virtual float normalized(int32_t instrument, int32_t index) const;
  virtual void setValue(int32_t instrument, int32_t index, int32_t value);
  virtual void setMaximum(int32_t instrument, int32_t index, int32_t max);
  virtual float realValue(int32_t instrument, int32_t index) const;
  virtual int32_t value(int32_t instrument, int32_t index) const;
  virtual float normalizedDefault(int32_t instrument, int32_t index) const;
  virtual float decibelGain(int32_t instrument, int32_t index) const;
  virtual void setText(int32_t instrument, int32_t index, const char* text);
  virtual void text(int32_t instrument, int32_t index, char* out, size_t capacity) const;
  virtual void unit(int32_t instrument, int32_t index, char* out) const;  // 24 bytes
  virtual void formatValue(int32_t instrument, int32_t index, char* out, int length);
  virtual void name(int32_t instrument, int32_t index, char* out) const;  // 24 bytes
  virtual const char* namePtr(int32_t instrument, int32_t index) const;
  virtual void info(int32_t instrument, int32_t index, ParamInfo& out) const;
  // Copies one parameter's position (all when index is -1, or when filter matches) to a target.
  virtual void forwardParameter(int32_t instrument, int32_t filter, int32_t index,
                                ModuleBase* target, int32_t targetIndex);
  virtual uint32_t typeTag() const { return 0; }
  virtual void setLocked(bool locked);
  // A measured value the editor may show (filter, distortion).
  virtual float reportValue(int32_t /*which*/) { return 0.0f; }

  // Calls parameterChanged when ready and the instrument is the one being played; -1 = all.
  virtual void changed(int32_t instrument, int32_t index);
  virtual void parameterChanged(int32_t /*index*/) {}

  // Audio thread.
  virtual void noteOn(int32_t instrument, const NoteEvent& event, bool stolen, bool legato);
  virtual void startNote(int32_t instrument, const NoteEvent& event, bool stolen);
  virtual void noteOff(int32_t instrument, const NoteEvent& event);
  virtual void stop() {}

  virtual void enableInstrument(int32_t instrument);
  virtual void disableInstrument(int32_t instrument);
  virtual void setSampleRate(float rate);
  virtual void setTempo(float beatsPerMinute);  // ignored at 10 or below
  virtual void setReferenceNote(int32_t note);  // clamped to 24..96
  // x *= 2^(amount * (note - referenceNote) / 12)
  virtual void applyKeyTracking(float& x, float amount) const;
  // Scales x by the note's velocity factor; the result stays within 0..1e9.
  virtual void applyVelocity(float& x, float amount) const;
  virtual void setSharedBus(int32_t bus, float* buffer);
  virtual void setInstrumentBus(int32_t instrument, int32_t bus, float* buffer);
  // Sets `ready`; modules refuse (clear it) when the rate or buffers do not suit them.
  virtual bool activate();
  // activate, then parameterChanged(-1) when ready.
  virtual void refresh();

  void setTuning(const TuningSource* tuning) { tuning_ = tuning; }
  const TuningSource* tuning() const { return tuning_; }
  float* modulationInput(int32_t input);
  // Beats of note value i (-12..26; others 1.0).
  static float noteLength(int32_t i);
  float syncFrequency(int32_t i) const;  // Hz
  float syncSeconds(int32_t i) const;
  float syncSamples(int32_t i) const;
  // Key note of a pitch; parameter indices of the current row, -1 = the module has none.
  int32_t pitchNote(int32_t key, int32_t trackIndex, int32_t octaveIndex,
                    int32_t semitoneIndex) const;
  // Frequency in Hz of that pitch plus the cent parameter.
  float pitchFrequency(int32_t key, int32_t trackIndex, int32_t octaveIndex, int32_t semitoneIndex,
                       int32_t centIndex) const;
  float frequencyOfNote(float note) const;

  ParamTable* table() const { return table_; }
  const ParamDesc* currentRow() const { return currentRow_; }
  bool isReady() const { return ready_; }
  bool isPlaying() const { return playing_; }
  int32_t currentInstrument() const { return currentInstrument_; }
  const NoteEvent& noteEvent() const { return noteEvent_; }
  float getSampleRate() const { return sampleRate_; }
  float getTempo() const { return tempo_; }
  bool isInstrumentEnabled(int32_t instrument) const;
  float* sharedBus(int32_t bus) const { return sharedBuses_[clampBus(bus)]; }
  float* currentBus(int32_t bus) const { return currentBuses_[clampBus(bus)]; }
  bool isOutputMono() const { return outputMono_; }
  bool isSharedMono() const { return sharedMono_; }

 protected:
  // Creates (when the cell is empty) or adopts the kind's table; true when the caller must now
  // define row 0 and finalize it.
  bool adoptTable(ParamTable** tableCell, int32_t setCount, int32_t paramCount);
  ParamDesc& param(int32_t index) const { return currentRow_[index]; }
  static int32_t clampBus(int32_t bus) {
    return bus < 0 ? 0 : bus >= kBusCount ? kBusCount - 1 : bus;
  }

  float* instrumentBuses_[kMaxInstruments][kBusCount] = {};
  float* sharedBuses_[kBusCount] = {};
  float* currentBuses_[kBusCount] = {};
  bool sharedMono_ = true;
  bool outputMono_ = true;
  ParamTable* table_ = nullptr;
  ParamDesc* currentRow_ = nullptr;
  // This, `ready_` and `playing_` are written on the audio thread (note-on and note-off; a tempo
  // change refreshes every module) and read by parameter writers on the user-interface thread
  // (`changed`, the host parameter path).
  std::atomic<int32_t> currentInstrument_{-1};
  NoteEvent noteEvent_;
  float sampleRate_ = -1.0f;
  float samplePeriod_ = -1.0f;
  float twoSamplePeriods_ = -1.0f;
  // Set on the audio thread when the host's tempo changes; the user-interface thread reads them
  // when a parameter change re-times an LFO.
  std::atomic<float> tempo_{120.0f};
  std::atomic<float> beatTime_{1.0f / 120.0f};
  int32_t referenceNote_ = 60;
  std::atomic<bool> ready_{false};
  std::atomic<bool> playing_{false};
  float keyFactor_ = 1.0f;
  float velocityFactor_ = 1.0f;
  const TuningSource* tuning_ = nullptr;
  bool ownsTable_ = false;
  float modulationInputs_[kModulationInputs] = {};
  bool instrumentEnabled_[kMaxInstruments];
};
