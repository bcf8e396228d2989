// The audio cycle of PluginBase: output clearing, readiness, output configuration, host time
// and the per-block render. Everything here runs on the audio thread (updateReady on either
// thread) and allocates nothing, locks nothing and reads no clock but the millisecond timer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"
#include "plugin/AntiDenormal.h"
#include "plugin/HostKind.h"
#include "plugin/PluginBase.h"

using platform::Clock;

void PluginBase::processReplacing(float** /*inputs*/, float** outputs, VstInt32 frames) {
  gate_.markAudioThread();
  clearOutputs(outputs, frames);
  renderCycle(outputs, frames);
}

void PluginBase::process(float** /*inputs*/, float** outputs, VstInt32 frames) {
  gate_.markAudioThread();
  renderCycle(outputs, frames);
}

void PluginBase::clearOutputs(float** outputs, VstInt32 frames) {
  if (!outputs || frames <= 0) return;
  const float* pattern = AntiDenormal::buffer();
  const int32_t total = outputTotal_.load(std::memory_order_relaxed);
  for (int32_t o = 0; o < total && o < cEffect.numOutputs; ++o) {
    float* out = outputs[o];
    if (!out || !isOutputConnected(o)) continue;
    for (int32_t done = 0; done < frames; done += AntiDenormal::kLength) {
      const int32_t run =
          frames - done < AntiDenormal::kLength ? frames - done : AntiDenormal::kLength;
      std::memcpy(out + done, pattern, sizeof(float) * static_cast<size_t>(run));
    }
  }
}

void PluginBase::updateReady() {
  bool instrumentsPresent = instruments_ != nullptr;
  for (int32_t i = 0; instrumentsPresent && i < setup_.instrumentCount; ++i)
    instrumentsPresent = instruments_[i] != nullptr;
  gate_.setReady(setupValid_ && !gate_.isBlocked() && sampleRateValid_.load() &&
                 outputsConfigured_.load() && instrumentsPresent);
}

void PluginBase::configureOutputs() {
  if (hostKind_.load() == HostKind::kUnknown) {
    outputsConfigured_.store(true);
    return;
  }
  int32_t stereo = stereoOutputs_.load();
  int32_t mono = monoOutputs_.load();
  for (int32_t k = 0; k < stereo; ++k)
    if (!isOutputConnected(2 * k) || !isOutputConnected(2 * k + 1)) {
      stereo = k;
      break;
    }
  for (int32_t j = 0; j < mono; ++j)
    if (!isOutputConnected(2 * stereo + j)) {
      mono = j;
      break;
    }
  if (2 * stereo + mono < 2) stereo = 1;

  globalSettings_.setValue(0, GlobalSettings::kStereoOuts, stereo);
  globalSettings_.setValue(0, GlobalSettings::kMonoOuts, mono);
  setOutputCounts(stereo, mono);
  postIdle(PluginMessage::parameterChanged(0, &globalSettings_, GlobalSettings::kStereoOuts));
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instrumentSettings_.value(i, InstrumentSettings::kOutput) >= stereo + mono)
      instrumentSettings_.setValue(i, InstrumentSettings::kOutput, 0);
  refreshEditor();
  // The host's answer to updateDisplay may take its time: the idle side asks it.
  postIdle(PluginMessage::make(PluginMessage::kUpdateDisplay));
  outputsConfigured_.store(true);
}

void PluginBase::readHostTime() {
  const VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstTransportPlaying);
  if (!time || !(time->flags & kVstTempoValid) || time->tempo == lastTempo_) return;
  setTempo(static_cast<float>(time->tempo));
  lastTempo_ = time->tempo;
}

// Asked at note-ons by the instruments' LFO sync. A 4/4 bar at 120 beats per minute is the
// first answer; a host position beyond the 32-bit range is held at its end.
bool PluginBase::songPosition(int32_t& samplesPerBar, int32_t& position) {
  const double rate = getSampleRate();
  samplesPerBar = static_cast<int32_t>(2.0 * rate + 0.1);
  position = 0;
  constexpr VstInt32 kNeeded = kVstPpqPosValid | kVstTempoValid;
  const VstTimeInfo* time = getTimeInfo(kNeeded | kVstTransportPlaying);
  if (!time || (time->flags & kNeeded) != kNeeded || !(time->tempo > 0.0)) return false;
  const double bar = 240.0 / time->tempo * rate + 0.1;
  constexpr double kLimit = 2.0e9;  // leaves room for the render position within a block
  samplesPerBar = static_cast<int32_t>(std::clamp(bar, 0.0, kLimit));
  position = std::isfinite(time->samplePos)
                 ? static_cast<int32_t>(std::clamp(time->samplePos, -kLimit, kLimit))
                 : 0;
  return (time->flags & kVstTransportPlaying) != 0;
}

void PluginBase::renderCycle(float** outputs, VstInt32 frames) {
  if (!opened_.load() || !outputs || frames <= 0) return;
  if (!gate_.isReady()) {
    if (!outputsConfigured_.load()) configureOutputs();
    updateReady();
    if (!gate_.isReady()) return;
  }
  // A block set after the readiness check is seen here (AudioCycleGate).
  if (!gate_.enter()) return;

  readHostTime();
  messages_.drainAudio([this](const PluginMessage& message) { handleAudioMessage(message); });

  const int32_t stereo = stereoOutputs_.load(std::memory_order_relaxed);
  const int32_t outputCount = cEffect.numOutputs;
  for (int32_t i = 0; i < setup_.instrumentCount; ++i) {
    const int32_t o = instrumentSettings_.value(i, InstrumentSettings::kOutput);
    // Mono outputs follow the stereo pairs: mono output j is host output 2 x stereo + j.
    const int32_t left = o < stereo ? 2 * o : stereo + o;
    const int32_t right = o < stereo ? 2 * o + 1 : left;
    if (o < 0 || right >= outputCount || !outputs[left] || !outputs[right]) continue;
    if (InstrumentEngine* engine = instruments_[i])
      engine->processBlock(outputs[left], outputs[right], frames);
  }
  sampleCounter_.fetch_add(frames, std::memory_order_relaxed);

  // Idle work the host does not ask for: while its idle calls keep coming there is none;
  // otherwise every 250 ms the idle worker is asked to run it.
  const uint32_t now = Clock::milliseconds();
  const bool hostIdleRecent =
      hostSuppliesIdle_.load() && now - lastIdleTime_.load() <= kHostIdleQuietMilliseconds;
  if (!hostIdleRecent && now - lastSelfIdleTime_.load() > kSelfIdleIntervalMilliseconds) {
    lastSelfIdleTime_.store(now);
    messages_.requestIdle();
  }
  gate_.leave();
}
