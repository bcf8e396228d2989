#pragma once
// A headless instrument for engine tests and benchmarks: one OrbexInstrument (with its chorus
// and the chorus's LFOs) and its 24 OrbexVoices, the synth-global module and two wavetable
// oscillators (the OrbexSynth the plug-in makes), at a chosen sample rate. Parameters start at
// their table defaults. It plays the plug-in's part of the engine boundary
// (EngineHost): voice assignment as the plug-in object does it, settings as plain fields,
// a manual millisecond clock and a seeded rand()-like generator. It also records what the
// engine reports (note calls with their render position, program and bank requests, ...).
//
// Header-only so that the benchmarks can use it too.
//
//   EngineHarness h(44100.0f);
//   h.setParam(h.ampEnvelope(), Envelope::kReleaseTime, 100);
//   h.noteOn(69, 100);
//   std::vector<float> out = h.render(4410);

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "engine/voice/EngineHost.h"
#include "engine/voice/OrbexInstrument.h"
#include "engine/voice/OrbexSynth.h"
#include "engine/voice/OrbexVoice.h"
#include "engine/voice/SynGloIns.h"
#include "engine/voice/VoicePool.h"
#include "modules/TuningSource.h"

class EqualTemperament : public TuningSource {
 public:
  float frequencyOfNote(float note) const override {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
  }
  int32_t notesPerOctave() const override { return 12; }
};

class EngineHarness : public EngineHost {
 public:
  static constexpr int32_t kVoices = OrbexInstrument::kVoices;

  struct NoteCall {
    bool on;
    int32_t note;
    int32_t velocity;
    int32_t position;  // render position of the block when the engine called
  };

  explicit EngineHarness(float sampleRate = 44100.0f)
      : pool_(kVoices), synth_(std::make_unique<OrbexSynth>()) {
    for (int32_t s = 0; s < OrbexVoice::kStreamCount; ++s) streamPointers_[s] = streams_[s];
    synth_->wire(this, streamPointers_);

    // Tables, one cell per module group, in the plug-in's registration order.
    synGlo_.buildTable(&synGloTable_, 1);
    wavetable1_.buildTable(&wavetable1Table_, 1);
    wavetable2_.buildTable(&wavetable2Table_, 1);
    instrument_.chorus().buildTable(&chorusTable_, 1);
    for (int32_t k = 0; k < Chorus::kLfoCount; ++k)
      instrument_.chorus().lfo(k).buildTable(&chorusLfoTables_[k], 1);
    for (int32_t v = 0; v < kVoices; ++v) {
      OrbexVoice& voice = synth_->voice(v);
      for (int32_t k = 0; k < 3; ++k) voice.lfo(k).buildTable(&lfoTables_[k], 1);
      voice.glide().buildTable(&glideTable_, 1);
      voice.ampEnvelope().buildTable(&ampTable_, 1);
      voice.filterEnvelope().buildTable(&filterEnvelopeTable_, 1);
      voice.oscillator(0).buildTable(&oscillator1Table_, 1);
      voice.oscillator(1).buildTable(&oscillator2Table_, 1);
      voice.distortion().buildTable(&distortionTable_, 1);
      voice.filter().buildTable(&filterTable_, 1);
      for (int32_t m = 0; m < OrbexVoice::kModuleCount; ++m)
        if (ModuleBase* module = voice.module(m)) module->setTuning(&tuning_);
    }

    instrument_.init(this, 0, &synGlo_);
    instrument_.attachVoices(&pool_, synth_->voiceTable());
    setSampleRate(sampleRate);
    wavetable1_.attach(true);
    wavetable2_.attach(false);
    instrument_.resume();
  }

  void setSampleRate(float rate) {
    rate_ = rate;
    wavetable1_.setSampleRate(rate);
    wavetable2_.setSampleRate(rate);
    synGlo_.setSampleRate(rate);
    for (int32_t k = 0; k < Chorus::kLfoCount; ++k) instrument_.chorus().lfo(k).setSampleRate(rate);
    for (int32_t v = 0; v < kVoices; ++v) synth_->voice(v).setSampleRate(rate);
    instrument_.setSampleRate(rate);
  }

  // --- Playing ------------------------------------------------------------------------------

  void queue(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    instrument_.queueEvent(offset, status, data1, data2);
  }
  void noteOn(int32_t note, int32_t velocity, int32_t offset = 0, int32_t channel = 0) {
    queue(offset, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
          static_cast<uint8_t>(velocity));
  }
  void noteOff(int32_t note, int32_t offset = 0, int32_t velocity = 0) {
    queue(offset, 0x80, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
  }
  void controller(int32_t number, int32_t value, int32_t offset = 0) {
    queue(offset, 0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(value));
  }
  void pitchBend(int32_t value14, int32_t offset = 0) {
    queue(offset, 0xE0, static_cast<uint8_t>(value14 & 0x7F),
          static_cast<uint8_t>((value14 >> 7) & 0x7F));
  }

  // One block through processBlock into fresh left/right buffers; the clock moves on by the
  // block's duration, as in real time.
  void renderBlock(int32_t frames, std::vector<float>& left, std::vector<float>& right) {
    left.assign(static_cast<size_t>(frames), 0.0f);
    right.assign(static_cast<size_t>(frames), 0.0f);
    rendering_ = true;
    instrument_.processBlock(left.data(), right.data(), frames);
    rendering_ = false;
    elapsedSamples_ += frames;
    now_ = static_cast<uint32_t>(static_cast<double>(elapsedSamples_) * 1000.0 / rate_) + epoch_;
  }
  // Renders `frames` samples in blocks of `block`, returning the left channel.
  std::vector<float> render(int32_t frames, int32_t block = 512) {
    std::vector<float> out;
    std::vector<float> left, right;
    for (int32_t done = 0; done < frames; done += block) {
      renderBlock(std::min(block, frames - done), left, right);
      out.insert(out.end(), left.begin(), left.end());
    }
    return out;
  }

  // --- Parameters ---------------------------------------------------------------------------

  // Sets a parameter of a module kind (all instances share the table) for instrument 0.
  static void setParam(ModuleBase& module, int32_t index, int32_t value) {
    module.setValue(0, index, value);
  }
  Chorus& chorus() { return instrument_.chorus(); }
  Envelope& ampEnvelope() { return synth_->voice(0).ampEnvelope(); }
  Envelope& filterEnvelope() { return synth_->voice(0).filterEnvelope(); }
  VoiceOscillator& oscillator(int32_t which) { return synth_->voice(0).oscillator(which); }
  VoiceFilter& filter() { return synth_->voice(0).filter(); }
  SynGloIns& synGlo() { return synGlo_; }
  WavetableOscillator& wavetable(int32_t which) { return which == 0 ? wavetable1_ : wavetable2_; }
  OrbexInstrument& instrument() { return instrument_; }
  OrbexVoice& voiceAt(int32_t slot) { return synth_->voice(slot); }
  OrbexSynth& synth() { return *synth_; }
  VoicePool& pool() { return pool_; }
  const float* stream(int32_t which) const { return streams_[which]; }
  float rate() const { return rate_; }

  // Slots that are not Free, ascending.
  std::vector<int32_t> soundingSlots() const {
    std::vector<int32_t> slots;
    for (int32_t s = 0; s < kVoices; ++s)
      if (pool_.slot(s).state != VoiceState::Free) slots.push_back(s);
    return slots;
  }
  void advanceClock(uint32_t milliseconds) {
    epoch_ += milliseconds;
    now_ += milliseconds;
  }

  // --- The plug-in's side of the boundary ---------------------------------------------------

  bool acceptsNote(int32_t, int32_t channel, int32_t note, int32_t velocity) override {
    hostCall("acceptsNote");
    return (receiveChannel == 16 || receiveChannel == channel) && note >= noteLo &&
           note <= noteHi && velocity >= veloLo && velocity <= veloHi;
  }
  void noteOn(int32_t instrument, const NoteEvent& event) override {
    hostCall("noteOn");
    calls.push_back({true, event.note, event.velocity, instrument_.renderPosition()});
    if (mute) return;
    bool stolen = false;
    const int32_t slot =
        pool_.allocate(instrument, &instrument_, instrument_.polyphony(), event, stolen);
    if (slot < 0) return;
    notesOn = instrument_.voicesInUse();
    if (instrument_.lastNote() == -1) instrument_.setLastNote(event.note);
    const bool legato = instrument_.polyphony() < 2 && instrument_.legatoAllowed() && stolen;
    const VoiceSlot& s = pool_.slot(slot);
    synth_->voice(slot).noteOn(instrument, NoteEvent{s.note, s.velocity}, stolen, legato);
    lastStartLegato = legato;
    instrument_.setLastNote(event.note);
  }
  void noteOff(int32_t instrument, const NoteEvent& event) override {
    hostCall("noteOff");
    calls.push_back({false, event.note, event.velocity, instrument_.renderPosition()});
    const int32_t slot = pool_.release(instrument, event);
    if (slot < 0) return;
    notesOn = instrument_.voicesInUse();
    synth_->voice(slot).noteOffModules(instrument, event);
  }
  void freeVoice(int32_t slot) override {
    hostCall("freeVoice");
    pool_.free(slot);
    notesOn = instrument_.voicesInUse();
    ++voicesFreed;
  }
  void releaseHeldVoices(int32_t instrument) override {
    hostCall("releaseHeldVoices");
    for (int32_t slot = 0; slot < kVoices; ++slot) {
      int32_t owner = -1;
      int32_t note = -1;
      if (pool_.heldNote(slot, owner, note) && owner == instrument)
        noteOff(instrument, NoteEvent{note, 0});
    }
  }
  void programChangeRequest(int32_t, int32_t program) override {
    hostCall("programChangeRequest");
    programRequests.push_back(program);
  }
  void bankSelectRequest(int32_t, int32_t bank) override {
    hostCall("bankSelectRequest");
    bankRequests.push_back(bank);
  }
  void controllerIntake(uint8_t, uint8_t number, uint8_t) override {
    hostCall("controllerIntake");
    controllersSeen.push_back(number);
  }
  void systemMessage(uint8_t status, uint8_t, uint8_t) override {
    hostCall("systemMessage");
    systemMessages.push_back(status);
  }
  int32_t pitchBendAmount(int32_t) override {
    hostCall("pitchBendAmount");
    return pitchBendSemitones;
  }
  void setPitchBendAmount(int32_t, int32_t semitones) override {
    hostCall("setPitchBendAmount");
    pitchBendSemitones = std::clamp(semitones, 0, 24);
  }
  float velocityCurve() override {
    hostCall("velocityCurve");
    return velocityCurveWeight;
  }
  float globalPitchOffset() override {
    hostCall("globalPitchOffset");
    return globalPitch;
  }
  int32_t random15() override {
    hostCall("random15");
    randomState_ = randomState_ * 1103515245u + 12345u;
    return static_cast<int32_t>((randomState_ >> 16) & 0x7FFF);
  }
  uint32_t milliseconds() override {
    hostCall("milliseconds");
    return now_;
  }
  void sleepMilliseconds(uint32_t milliseconds) override {
    hostCall("sleepMilliseconds");
    advanceClock(milliseconds);
  }

  // The host interface during rendering: while `expectedDuringRender` is set, every call of it
  // made inside renderBlock that is not in the set is recorded in `unexpectedCalls`.
  std::optional<std::set<std::string>> expectedDuringRender;
  std::vector<std::string> unexpectedCalls;

  // Settings and records of the plug-in's side.
  int32_t receiveChannel = 16;
  int32_t noteLo = 0, noteHi = 127, veloLo = 0, veloHi = 127;
  bool mute = false;
  int32_t pitchBendSemitones = 2;
  float velocityCurveWeight = 5.0f / 9.0f;  // "VelCurve" at its default 5 of 0..9
  float globalPitch = 0.0f;
  int32_t notesOn = 0;
  int32_t voicesFreed = 0;
  bool lastStartLegato = false;
  std::vector<NoteCall> calls;
  std::vector<int32_t> programRequests, bankRequests, controllersSeen, systemMessages;

 private:
  void hostCall(const char* name) {
    if (rendering_ && expectedDuringRender && !expectedDuringRender->count(name))
      unexpectedCalls.emplace_back(name);
  }

  bool rendering_ = false;
  float rate_ = 44100.0f;
  EqualTemperament tuning_;
  VoicePool pool_;
  // The graph as the plug-in makes it, and names for its parts.
  std::unique_ptr<OrbexSynth> synth_;
  WavetableOscillator& wavetable1_ = synth_->wavetable(0);
  WavetableOscillator& wavetable2_ = synth_->wavetable(1);
  OrbexInstrument& instrument_ = synth_->instrument();
  SynGloIns& synGlo_ = synth_->synGlo();

  ParamTable* synGloTable_ = nullptr;
  ParamTable* wavetable1Table_ = nullptr;
  ParamTable* wavetable2Table_ = nullptr;
  ParamTable* chorusTable_ = nullptr;
  ParamTable* chorusLfoTables_[Chorus::kLfoCount] = {};
  ParamTable* lfoTables_[3] = {};
  ParamTable* glideTable_ = nullptr;
  ParamTable* ampTable_ = nullptr;
  ParamTable* filterEnvelopeTable_ = nullptr;
  ParamTable* oscillator1Table_ = nullptr;
  ParamTable* oscillator2Table_ = nullptr;
  ParamTable* distortionTable_ = nullptr;
  ParamTable* filterTable_ = nullptr;

  float streams_[OrbexVoice::kStreamCount][kStreamEntries] = {};
  float* streamPointers_[OrbexVoice::kStreamCount] = {};
  float oscillatorBus_[kBusSamples] = {};
  float distortionBus_[kBusSamples] = {};
  float filterBus_[kBusSamples] = {};

  uint32_t now_ = 1000;
  uint32_t epoch_ = 1000;
  int64_t elapsedSamples_ = 0;
  uint32_t randomState_ = 1;
};
