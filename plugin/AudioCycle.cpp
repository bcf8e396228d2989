#include "plugin/AudioCycle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/voice/InstrumentEngine.h"
#include "platform/Clock.h"
#include "plugin/AntiDenormal.h"

AudioCycle::AudioCycle(Host& host, AudioCycleGate& gate, MessageHub& messages,
                       GlobalSettings& global, InstrumentSettings& instruments,
                       int32_t instrumentCount)
    : host_(host),
      gate_(gate),
      messages_(messages),
      global_(global),
      instruments_(instruments),
      instrumentCount_(instrumentCount) {}

void AudioCycle::processReplacing(float** outputs, VstInt32 frames) {
  gate_.markAudioThread();
  clearOutputs(outputs, frames);
  renderCycle(outputs, frames);
}

void AudioCycle::process(float** outputs, VstInt32 frames) {
  gate_.markAudioThread();
  renderCycle(outputs, frames);
}

void AudioCycle::refreshPins() {
  const int32_t total = outputTotal_.load();
  for (int32_t o = 0; o < total && o < kCachedPins; ++o) pinConnected_[o] = host_.pinConnected(o);
}

// The stale mark is taken before the counts are read: counts changed meanwhile mark the answers
// stale again, and the next use asks anew.
bool AudioCycle::connected(int32_t output) {
  if (output >= kCachedPins) return host_.pinConnected(output);
  if (pinsStale_.exchange(false)) refreshPins();
  return pinConnected_[output];
}

void AudioCycle::clearOutputs(float** outputs, VstInt32 frames) {
  if (!outputs || frames <= 0) return;
  const float* pattern = AntiDenormal::buffer();
  const int32_t total = outputTotal_.load(std::memory_order_relaxed);
  const int32_t pins = host_.pinCount();
  for (int32_t o = 0; o < total && o < pins; ++o) {
    float* out = outputs[o];
    if (!out || !connected(o)) continue;
    for (int32_t done = 0; done < frames; done += AntiDenormal::kLength) {
      const int32_t run =
          frames - done < AntiDenormal::kLength ? frames - done : AntiDenormal::kLength;
      std::memcpy(out + done, pattern, sizeof(float) * static_cast<size_t>(run));
    }
  }
}

void AudioCycle::updateReady(bool setupAndInstruments) {
  gate_.setReady(setupAndInstruments && !gate_.isBlocked() && sampleRateValid_.load() &&
                 outputsConfigured_.load());
}

void AudioCycle::setOutputCounts(int32_t stereo, int32_t mono) {
  stereoOutputs_.store(stereo);
  monoOutputs_.store(mono);
  outputTotal_.store(2 * stereo + mono);
  pinsStale_.store(true);
}

void AudioCycle::configureOutputs() {
  if (!host_.adaptsOutputLayout()) {
    outputsConfigured_.store(true);
    return;
  }
  int32_t stereo = stereoOutputs_.load();
  int32_t mono = monoOutputs_.load();
  for (int32_t k = 0; k < stereo; ++k)
    if (!connected(2 * k) || !connected(2 * k + 1)) {
      stereo = k;
      break;
    }
  for (int32_t j = 0; j < mono; ++j)
    if (!connected(2 * stereo + j)) {
      mono = j;
      break;
    }
  if (2 * stereo + mono < 2) stereo = 1;

  global_.setValue(0, GlobalSettings::kStereoOuts, stereo);
  global_.setValue(0, GlobalSettings::kMonoOuts, mono);
  setOutputCounts(stereo, mono);
  messages_.postIdle(PluginMessage::parameterChanged(0, &global_, GlobalSettings::kStereoOuts));
  for (int32_t i = 0; i < instrumentCount_; ++i)
    if (instruments_.value(i, InstrumentSettings::kOutput) >= stereo + mono)
      instruments_.setValue(i, InstrumentSettings::kOutput, 0);
  host_.outputLayoutShown();
  // The host's answer to updateDisplay may take its time: the idle side asks it.
  messages_.postIdle(PluginMessage::make(PluginMessage::kUpdateDisplay));
  outputsConfigured_.store(true);
}

void AudioCycle::readHostTime() {
  const VstTimeInfo* time = host_.hostTime(kVstTempoValid | kVstTransportPlaying);
  if (!time || !(time->flags & kVstTempoValid) || time->tempo == lastTempo_) return;
  host_.tempoChanged(static_cast<float>(time->tempo));
  lastTempo_ = time->tempo;
}

// Asked at note-ons by the instruments' LFO sync. A 4/4 bar at 120 beats per minute is the
// first answer; a host position beyond the 32-bit range is held at its end.
bool AudioCycle::songPosition(double rate, int32_t& samplesPerBar, int32_t& position) {
  samplesPerBar = static_cast<int32_t>(2.0 * rate + 0.1);
  position = 0;
  constexpr VstInt32 kNeeded = kVstPpqPosValid | kVstTempoValid;
  const VstTimeInfo* time = host_.hostTime(kNeeded | kVstTransportPlaying);
  if (!time || (time->flags & kNeeded) != kNeeded || !(time->tempo > 0.0)) return false;
  const double bar = 240.0 / time->tempo * rate + 0.1;
  constexpr double kLimit = 2.0e9;  // leaves room for the render position within a block
  samplesPerBar = static_cast<int32_t>(std::clamp(bar, 0.0, kLimit));
  position = std::isfinite(time->samplePos)
                 ? static_cast<int32_t>(std::clamp(time->samplePos, -kLimit, kLimit))
                 : 0;
  return (time->flags & kVstTransportPlaying) != 0;
}

void AudioCycle::renderCycle(float** outputs, VstInt32 frames) {
  if (!host_.opened() || !outputs || frames <= 0) return;
  if (!gate_.isReady()) {
    if (!outputsConfigured_.load()) configureOutputs();
    host_.recomputeReady();
    if (!gate_.isReady()) return;
  }
  // A block set after the readiness check is seen here (AudioCycleGate).
  if (!gate_.enter()) return;

  readHostTime();
  messages_.drainAudio([this](const PluginMessage& message) { host_.audioMessage(message); });

  const int32_t stereo = stereoOutputs_.load(std::memory_order_relaxed);
  const int32_t outputCount = host_.pinCount();
  for (int32_t i = 0; i < instrumentCount_; ++i) {
    const int32_t o = instruments_.value(i, InstrumentSettings::kOutput);
    // Mono outputs follow the stereo pairs: mono output j is host output 2 x stereo + j.
    const int32_t left = o < stereo ? 2 * o : stereo + o;
    const int32_t right = o < stereo ? 2 * o + 1 : left;
    if (o < 0 || right >= outputCount || !outputs[left] || !outputs[right]) continue;
    if (InstrumentEngine* engine = host_.engine(i))
      engine->processBlock(outputs[left], outputs[right], frames);
  }
  sampleCounter_.fetch_add(frames, std::memory_order_relaxed);

  // Idle work the host does not ask for: while its idle calls keep coming there is none;
  // otherwise every 250 ms the idle worker is asked to run it.
  const uint32_t now = platform::Clock::milliseconds();
  if (!host_.hostIdleRecent(now) &&
      now - lastSelfIdleTime_.load() > kSelfIdleIntervalMilliseconds) {
    lastSelfIdleTime_.store(now);
    messages_.requestIdle();
  }
  gate_.leave();
}
