/*
 * Turns an instrument's queued MIDI events and sounding voices into audio. processBlock cuts the
 * block at event offsets, renderSegment cuts the pieces into chunks, and renderChunk smooths
 * controllers, runs the voices, applies the level ramps and then advances the shared LFO phases.
 * Notes pass the sustain pedal and the mono key table before the host assigns voices. The host and
 * the voice pool must be set first: without them a chunk renders nothing, though its time still
 * passes.
 */
#include "engine/voice/InstrumentEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/modulators/LfoPhaseSync.h"
#include "engine/voice/EngineHost.h"
#include "engine/voice/VoiceBase.h"

namespace {

constexpr float kInverse127 = 1.0f / 127.0f;
constexpr int32_t kPedalThreshold = QueuedMidiEvent::kPedalThreshold;
constexpr int32_t kPitchBendSensitivityRpn = 0;

}  // namespace

InstrumentEngine::InstrumentEngine(int32_t outputChannels)
    : outputChannels_(std::clamp(outputChannels, 1, 6)) {
  controllers_[kExpression] = 1.0f;
  // Targets start equal to the published values, so nothing glides until a controller message
  // arrives.
  smoothing_.reset(controllers_);
}

void InstrumentEngine::init(EngineHost* plugin, int32_t instrumentIndex, int32_t maxVoices) {
  plugin_ = plugin;
  instrument_ = std::max(instrumentIndex, 0);
  maxVoices_ = std::clamp(maxVoices, 1, kMaxVoicesLimit);
  // Starts with every voice allowed, so an instrument with a single voice is mono from the outset.
  polyphony_ = maxVoices_;
  mono_ = polyphony_ == 1;
}

void InstrumentEngine::attachVoices(VoicePool* pool, VoiceBase* const* voices) {
  pool_ = pool;
  voices_ = voices;
}

// The pointers are kept, not copied, and each use checks for null. A bus must hold
// kMaxChunkSamples samples, the longest chunk that is cleared or ramped.
void InstrumentEngine::setBuses(float* instrumentBus, float* oscillatorBus, float* distortionBus) {
  instrumentBus_ = instrumentBus;
  oscillatorBus_ = oscillatorBus;
  distortionBus_ = distortionBus;
}

// --- Shared LFO phases ------------------------------------------------------------------------

void InstrumentEngine::advanceLfoPhases(int32_t samples) {
  for (int32_t k = 0; k < kSharedLfoPhases; ++k) {
    double phase = lfoPhases_[k] + samples * lfoIncrements_[k];
    // A phase that became NaN or infinite would stay so through every later addition, so it
    // restarts at 0.
    if (!std::isfinite(phase)) phase = 0.0;
    // For example 3.25 loses ceil(2.25) = 3 and becomes 0.25, while exactly 1.0 stays 1.0.
    if (phase > 1.0) phase -= std::ceil(phase - 1.0);  // the same as subtracting 1 while > 1
    lfoPhases_[k] = phase;
  }
}

bool InstrumentEngine::songPosition(int32_t& samplesPerBar, int32_t& position) {
  samplesPerBar = 0;
  position = 0;
  if (!plugin_) return false;
  const bool playing = plugin_->songPosition(samplesPerBar, position);
  // Moves the host's position on to the point being rendered, so a note at offset 100 is aligned
  // 100 samples further than one at the block's start.
  position += renderPosition_;
  return playing;
}

// While the host plays, each tempo-synced shared phase moves to the tempo grid's phase nearest
// to where it stands; otherwise the phases run freely.
void InstrumentEngine::syncLfoPhases() {
  int32_t samplesPerBar = 0;
  int32_t position = 0;
  if (!songPosition(samplesPerBar, position)) return;
  for (int32_t k = 0; k < kSharedLfoPhases; ++k)
    if (lfoSynced_[k] && lfoIncrements_[k] > 0.0)
      lfoPhases_[k] = alignedLfoPhase(lfoPhases_[k], lfoIncrements_[k], samplesPerBar, position);
}

double InstrumentEngine::sharedLfoPhase(int32_t k) const {
  return lfoPhases_[std::clamp(k, 0, kSharedLfoPhases - 1)];
}

void InstrumentEngine::setSharedLfo(int32_t k, double incrementPerSample, bool synced) {
  k = std::clamp(k, 0, kSharedLfoPhases - 1);
  // A non-finite increment becomes 0, which stops the phase instead of spoiling it.
  lfoIncrements_[k] = std::isfinite(incrementPerSample) ? incrementPerSample : 0.0;
  lfoSynced_[k] = synced;
}

void InstrumentEngine::setSharedLfoPhase(int32_t k, double phase) {
  lfoPhases_[std::clamp(k, 0, kSharedLfoPhases - 1)] =
      std::isfinite(phase) ? std::clamp(phase, 0.0, 1.0) : 0.0;
}

void InstrumentEngine::resume() {
  std::fill(std::begin(lfoPhases_), std::end(lfoPhases_), 0.0);
  ModuleHost::resume();
}

// --- Event queue ------------------------------------------------------------------------------

void InstrumentEngine::queueEvent(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
  events_.queue(QueuedMidiEvent{offset, status, data1, data2});
}

void InstrumentEngine::processBlock(float* outL, float* outR, int32_t frames) {
  if (!outL || !outR) return;
  frames = std::max(frames, 0);
  renderPosition_ = 0;
  if (!events_.beginWalk()) {
    finishBlock(frames);
    return;
  }
  int32_t position = 0;
  // The index moves on only when an event is handled; an event that lies ahead first causes a
  // render up to its offset and is then looked at again. With 256 frames and offsets 0, 100 and
  // 300, the first event is handled, 100 samples are rendered, the second is handled, the other
  // 156 are rendered, and the third is handled at the block's end.
  for (int32_t i = 0; i < events_.count();) {
    const int32_t offset = std::min(events_.at(i).offset, frames);
    if (offset > position) {
      renderSegment(outL + position, outR + position, offset - position);
      position = offset;
      renderPosition_ = position;
    } else {
      handleMidiEvent(events_.at(i));
      ++i;
    }
  }
  if (position < frames) renderSegment(outL + position, outR + position, frames - position);
  events_.endWalk();
  finishBlock(frames);
}

// The block's time passes for the instrument's clock whether it rendered or not; between blocks
// the clock stands at the start of the next one (where messages before it are handled).
void InstrumentEngine::finishBlock(int32_t frames) {
  blockStartSample_ += frames;
  renderPosition_ = 0;
}

// --- Rendering --------------------------------------------------------------------------------

// A segment skipped because a program is loading still moves the render position, so the
// events and segments after it land at their own offsets.
void InstrumentEngine::renderSegment(float* outL, float* outR, int32_t samples) {
  if (samples <= 0) return;
  if (!renderLock_.tryAcquire()) {
    renderPosition_ += samples;
    return;
  }
  // Rendering goes on whether or not this lock was free; the result is kept so that it is released
  // only if it was taken here.
  const bool parameters = parameterLock_.tryAcquire();
  while (samples > 0) {
    const int32_t chunk = std::min(samples, kMaxChunkSamples);
    renderChunk(outL, outR, chunk);
    outL += chunk;
    outR += chunk;
    renderPosition_ += chunk;
    samples -= chunk;
  }
  if (parameters) parameterLock_.release();
  renderLock_.release();
}

void InstrumentEngine::renderChunk(float* outL, float* outR, int32_t samples) {
  if (!plugin_ || !pool_) return;
  // Comes before the voices, because they publish steps of the trajectory computed here.
  prepareControllers(samples);
  if (active_) {
    const size_t bytes = static_cast<size_t>(samples) * sizeof(float);
    if (instrumentBus_) std::memset(instrumentBus_, 0, bytes);
    renderVoices(outL, outR, samples);
    applyLossRamp(samples);
    applyFadeOut(samples);
    // Taken after both ramps but before postProcess, so a later loss ramp starts from the level
    // the bus really ended on.
    if (instrumentBus_) lastBusSample_ = instrumentBus_[samples - 1];
    postProcess(outL, outR, samples);
  } else {
    // Still called with no voices running, so that a requested fade can be reported as done.
    applyFadeOut(samples);
    lastBusSample_ = 0.0f;
    lossLevel_ = 0.0f;
  }
  advanceLfoPhases(samples);
  finishControllers();
}

void InstrumentEngine::renderVoices(float* outL, float* outR, int32_t samples) {
  for (int32_t slot = pool_->firstOf(instrument_); slot >= 0; slot = pool_->nextOf(instrument_)) {
    clearVoiceBuses(samples);
    VoiceBase* voice = voices_[slot];
    // A slot without a voice counts as finished, so it goes back to the pool rather than staying
    // in use.
    const bool finished = !voice || voice->render(outL, outR, samples);
    if (voice) publishControllers(*voice);
    if (finished) plugin_->freeVoice(slot);
  }
}

// Runs before each voice, not once per chunk, so that no voice finds the previous one's signal in
// these buses.
void InstrumentEngine::clearVoiceBuses(int32_t samples) {
  const size_t bytes = static_cast<size_t>(samples) * sizeof(float);
  if (oscillatorBus_) std::memset(oscillatorBus_, 0, bytes);
  if (distortionBus_) std::memset(distortionBus_, 0, bytes);
}

void InstrumentEngine::applyLossRamp(int32_t samples) {
  // The exchange takes the request and clears it in one step, so one request starts one ramp. The
  // ramp adds the last bus sample to the new signal and lets it decay, which bridges a sudden
  // drop.
  if (smoothLoss_.exchange(false, std::memory_order_acq_rel)) {
    lossLevel_ = lastBusSample_;
    // The step spreads the level evenly over the fade: 0.5 over 100 samples falls by 0.005 each.
    // The lower bound of 1 prevents a division by zero.
    lossStep_ = std::fabs(lastBusSample_) / std::max(kFadeOutSeconds * sampleRate_, 1.0f);
  }
  if (lossLevel_ == 0.0f || !instrumentBus_) return;
  float level = lossLevel_;
  const float step = level > 0.0f ? -lossStep_ : lossStep_;
  float* bus = instrumentBus_;
  for (int32_t i = 0; i < samples && level != 0.0f; ++i) {
    // A remainder no larger than the step becomes exactly 0. Otherwise the level could cross zero
    // and the tests for 0 would not end the ramp.
    level = std::fabs(level) > lossStep_ ? level + step : 0.0f;
    bus[i] += level;
  }
  lossLevel_ = level;
}

// A linear fall of the voices' sum (the instrument bus, before the effects) to silence; once
// there, the effects' tails run out on silence before the fade counts as done. An inactive
// instrument (no voices, tails over) is silent already.
void InstrumentEngine::applyFadeOut(int32_t samples) {
  if (!fadeRequested_.load(std::memory_order_acquire)) {
    // Without a request the gain returns to full and the silence count restarts, so the next fade
    // begins from the top.
    fadeGain_ = 1.0f;
    silentSamples_ = 0;
    return;
  }
  if (!active_ || !instrumentBus_) {
    fadeGain_ = 0.0f;
    fadedOut_.store(true, std::memory_order_release);
    return;
  }
  const float step = 1.0f / std::max(kFadeOutSeconds * sampleRate_, 1.0f);
  float gain = fadeGain_;
  float* bus = instrumentBus_;
  for (int32_t i = 0; i < samples; ++i) {
    gain = std::max(gain - step, 0.0f);
    bus[i] *= gain;
  }
  fadeGain_ = gain;
  if (gain > 0.0f) return;
  // Counts silence chunk by chunk; a tail of 2 seconds at 48000 Hz needs 96000 samples before the
  // fade is reported as done.
  silentSamples_ += samples;
  if (silentSamples_ >= static_cast<int64_t>(effectTailSeconds() * sampleRate_))
    fadedOut_.store(true, std::memory_order_release);
}

void InstrumentEngine::postProcess(float*, float*, int32_t) {
  // Decides for the next chunk: the instrument stays active while slots are in use, and once none
  // is, renderChunk skips the voices.
  active_ = counters_.inUse > 0;
}

// --- Controllers ------------------------------------------------------------------------------

// The smoothed controllers follow their targets with a one-pole step every 64 samples; the
// trajectory is computed once per chunk.
void InstrumentEngine::prepareControllers(int32_t samples) {
  smoothing_.prepare(samples, sampleRate_, active_, controllers_);
}

void InstrumentEngine::publishControllers(VoiceBase& voice) {
  smoothing_.publish(voice.takeControllerSteps(), controllers_);
}

void InstrumentEngine::finishControllers() {
  // Whatever step the voices published last, the chunk ends on its final values, from which the
  // next prepareControllers starts. For an inactive instrument this is also the only step that was
  // filled in.
  smoothing_.publish(smoothing_.steps(), controllers_);
}

const float* InstrumentEngine::controllerSource(int32_t controller) const {
  // Points into the live array, so the holder sees each newly published value without asking
  // again; the pointer is good only as long as this object.
  return &controllers_[std::clamp(controller, 0, kControllerCount - 1)];
}

float InstrumentEngine::controllerTarget(int32_t controller) const {
  controller = std::clamp(controller, 0, kControllerCount - 1);
  // Controllers that are not smoothed are written directly, so their current value is also their
  // target.
  return controller < kSmoothedControllers ? smoothing_.target(controller)
                                           : controllers_[controller];
}

// --- MIDI -------------------------------------------------------------------------------------

void InstrumentEngine::handleMidiEvent(const QueuedMidiEvent& event) {
  if (!plugin_ || !enabled_) return;
  const int32_t kind = event.status & 0xF0;
  const int32_t data1 = event.data1 & 0x7F;
  const int32_t data2 = event.data2 & 0x7F;
  switch (kind) {
    case 0x90:
    case 0x80: {
      const NoteEvent note{data1, data2};
      if (plugin_->acceptsNote(instrument_, event.status & 0x0F, note.note, note.velocity)) {
        // In MIDI a note-on with velocity 0 means a note-off.
        if (kind == 0x90 && note.velocity > 0)
          noteOn(note);
        else
          noteOff(note);
      }
      break;
    }
    case 0xA0: {
      const int32_t slot = pool_ ? pool_->findSounding(instrument_, data1) : -1;
      if (slot >= 0 && voices_[slot]) voices_[slot]->setPolyAftertouch(data2 * kInverse127);
      break;
    }
    case 0xB0:
      if (data1 == 0) return;  // bank select MSB: no effect at all, RPN state included
      if (data1 == 32)
        plugin_->bankSelectRequest(instrument_, data2);
      else if (data1 >= 123)
        allNotesOff();
      else {
        plugin_->controllerIntake(event.status, event.data1, event.data2);
        controlChange(data1, data2);
      }
      return;  // controller messages leave the RPN state as it is
    case 0xC0:
      plugin_->programChangeRequest(instrument_, data1);
      break;
    case 0xD0:
      smoothing_.setTarget(kChannelAftertouch, data1 * kInverse127);
      break;
    case 0xE0:
      // The two 7-bit halves form 0..16383, with data2 as the upper one: 0 gives -1, 16383 gives
      // +1, and the centre 8192 gives about 0.00006.
      smoothing_.setTarget(kPitchWheel, static_cast<float>(data2 * 128 + data1) / 8191.5f - 1.0f);
      break;
    case 0xF0:
      plugin_->systemMessage(event.status, event.data1, event.data2);
      break;
    default:
      break;
  }
  // A message other than a controller ends a half-received RPN number, so the next 100 or 101
  // starts a new one.
  rpnComplete_ = true;
}

void InstrumentEngine::controlChange(int32_t number, int32_t value) {
  const float v = value * kInverse127;
  switch (number) {
    case 1:
      smoothing_.setTarget(kModulationWheel, v);
      break;
    case 2:
      smoothing_.setTarget(kBreath, v);
      break;
    case 4:
      smoothing_.setTarget(kFoot, v);
      break;
    case 6:
      // Data entry counts only when both halves of the number have arrived and name this
      // parameter; the value is then taken as semitones.
      if (rpnComplete_ && rpnNumber_ == kPitchBendSensitivityRpn && plugin_)
        plugin_->setPitchBendAmount(instrument_, value);
      break;
    case 7:
      // An offset from full volume: 127 gives 0, and 0 gives -1.
      volumeOffset_ = v - 1.0f;
      break;
    case 11:
      smoothing_.setTarget(kExpression, v);
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      // Spreads 0..127 over -1..+1 and takes effect at once, as these four bypass the smoothing.
      controllers_[kGeneralPurpose1 + number - 16] = 2.0f * v - 1.0f;
      break;
    case 64:
      // Held notes are let go only on the change from down to up; repeated pedal-up messages do
      // nothing more.
      if (pedal_.isDown() && value < kPedalThreshold) releaseSustained();
      pedal_.setDown(value >= kPedalThreshold);
      break;
    case 100:
      // The first half to arrive replaces the number and the second adds to it, so either order
      // works: 101 with value 1 and 100 with value 2 give 128 + 2 = 130.
      rpnNumber_ = rpnComplete_ ? value : rpnNumber_ + value;
      rpnComplete_ = !rpnComplete_;
      break;
    case 101:
      rpnNumber_ = rpnComplete_ ? value * 128 : rpnNumber_ + value * 128;
      rpnComplete_ = !rpnComplete_;
      break;
    default:
      break;
  }
}

// --- Notes ------------------------------------------------------------------------------------

// The mono key table belongs to the audio thread, and "Voices" changes on the user-interface
// thread: the table is marked stale here and cleared by the next note before it is used.
void InstrumentEngine::setPolyphony(int32_t voices) {
  const int32_t polyphony = std::clamp(voices, 1, maxVoices_);
  monoKeys_.markStale();
  polyphony_ = polyphony;
  mono_ = polyphony == 1;
}

void InstrumentEngine::noteOn(const NoteEvent& event) {
  // Must precede startNote, so that a voice starting now finds the phases already aligned. The
  // legato return in endNote skips this and leaves the phases running.
  syncLfoPhases();
  startNote(event);
}

void InstrumentEngine::startNote(NoteEvent event) {
  monoKeys_.clearIfStale();
  // Set before the voice is assigned, so the next chunk renders it; if no slot came into use,
  // postProcess ends the activity again.
  active_ = true;
  if (mono_ && event.note >= 0 && event.note < MonoKeyTable::kKeys) {
    // Asked before the press, while the table holds only the earlier keys and not this one.
    if (legatoAllowed_) event.velocity = monoKeys_.velocityOfAKeyDown(event.velocity);
    monoKeys_.press(event.note, event.velocity);
  }
  if (plugin_) plugin_->noteOn(instrument_, event);
}

void InstrumentEngine::noteOff(const NoteEvent& event) {
  if (pedal_.isDown())
    holdNote(event);
  else
    endNote(event);
}

// Mono mode: releasing the newest key down returns, legato, to the newest of the keys still
// down (MonoKeyTable); releasing any other key changes nothing.
void InstrumentEngine::endNote(const NoteEvent& event) {
  if (!plugin_) return;
  monoKeys_.clearIfStale();
  if (!mono_ || event.note < 0 || event.note >= MonoKeyTable::kKeys) {
    plugin_->noteOff(instrument_, event);
    return;
  }
  int32_t velocity = 0;
  const int32_t returnTo = monoKeys_.returnKeyOnRelease(event.note, velocity);
  // With 60 and then 64 held, releasing 64 starts 60 first and only then sends the note-off for
  // 64. The single voice is thus taken over while still held, which legato needs, and it no longer
  // plays 64 when the note-off looks for it.
  if (returnTo >= 0) plugin_->noteOn(instrument_, NoteEvent{returnTo, velocity});
  plugin_->noteOff(instrument_, event);
  monoKeys_.lift(event.note);
}

void InstrumentEngine::holdNote(const NoteEvent& event) {
  const bool key = event.note >= 0 && event.note < MonoKeyTable::kKeys;
  // The press order is stored with the note, so releaseSustained can name the press being let go
  // and not just the key. Notes outside the table get 0.
  pedal_.hold(event, key ? monoKeys_.pressOrder(event.note) : 0);
}

// A note held back by the pedal is no longer down: its key leaves the mono key table.
void InstrumentEngine::releaseSustained() {
  pedal_.releaseAll([this](const NoteEvent& held, uint32_t pressOrder) {
    if (held.note >= 0 && held.note < MonoKeyTable::kKeys)
      monoKeys_.releaseHeldBack(held.note, pressOrder);
    if (plugin_) plugin_->noteOff(instrument_, NoteEvent{held.note, 0});
  });
}

void InstrumentEngine::allNotesOff() {
  // Goes straight to the host and not through endNote, so no mono key is returned to while
  // everything is being released.
  if (plugin_) plugin_->releaseHeldVoices(instrument_);
  // Notes held back by the pedal are let go too, or they would remain in its list after the pedal
  // is set up.
  if (pedal_.isDown()) releaseSustained();
  pedal_.setDown(false);
}

void InstrumentEngine::reset() {
  events_.clear();
  lastBusSample_ = 0.0f;
  lossLevel_ = 0.0f;
  for (int32_t k = 0; k < kControllerCount; ++k) controllers_[k] = 0.0f;
  controllers_[kExpression] = 1.0f;
  // Follows the writes to controllers_, so targets and trajectory match them and nothing glides
  // from old values. Polyphony, LFO phases and a running fade are left as they are.
  smoothing_.reset(controllers_);
  volumeOffset_ = 0.0f;
  counters_.onlyHeldNote = false;
  lastNote_ = -1;
  pedal_.clear();
  monoKeys_.clear();
}

void InstrumentEngine::panic() {
  // Must come before reset, which forgets the pedal's held notes without sending their note-offs.
  allNotesOff();
  reset();
}
