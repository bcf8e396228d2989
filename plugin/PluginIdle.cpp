// Messages, idle processing and the registry walks of PluginBase (refresh, tempo, reset).
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/MessageDialog.h"
#include "plugin/PluginBase.h"

using platform::Clock;

namespace {
PluginMessage makeMessage(uint8_t code, uint8_t a, int16_t b, void* data, const char* text) {
  PluginMessage message;
  message.code = code;
  message.a = a;
  message.b = b;
  message.data = data;
  message.text = text;
  return message;
}

void freeOwnedData(const PluginMessage& message) {
  if (message.code == PluginMessage::kErrorBox) delete[] static_cast<char*>(message.data);
}
}  // namespace

bool PluginBase::postIdle(uint8_t code, uint8_t a, int16_t b, void* data, const char* text) {
  return idleQueue_.push(makeMessage(code, a, b, data, text));
}

bool PluginBase::postAudio(uint8_t code, uint8_t a, int16_t b, void* data, const char* text) {
  return audioQueue_.push(makeMessage(code, a, b, data, text));
}

void PluginBase::discardQueuedMessages(MessageQueue& queue) {
  PluginMessage message;
  while (queue.pop(message)) freeOwnedData(message);
}

void PluginBase::startIdleWorker() {
  idleWorker_.start([this] {
    std::unique_lock<std::recursive_mutex> side(interfaceSide_, std::try_to_lock);
    if (side.owns_lock()) idle();
  });
}

VstIntPtr PluginBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  switch (opcode) {
    case effProcessEvents:
    case effProcessVarIo:
    case effStartProcess:
    case effStopProcess:
    case effGetTailSize:
    case effClose:
      return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    default: {
      std::lock_guard<std::recursive_mutex> side(interfaceSide_);
      return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
  }
}

VstInt32 PluginBase::fxIdle() {
  idle();
  return 1;
}

void PluginBase::idle() {
  // idleQueue has one reader: a second thread arriving here leaves the work to the first.
  if (idleRunning_.test_and_set(std::memory_order_acquire)) return;
  const uint32_t now = Clock::milliseconds();
  if (now - lastOncePerSecondTime_.load() > kOncePerSecondMilliseconds) {
    oncePerSecond();
    lastOncePerSecondTime_.store(now);
  }
  PluginMessage message;
  while (idleQueue_.pop(message)) handleIdleMessage(message);
  lastIdleTime_.store(now);
  idleRunning_.clear(std::memory_order_release);
}

void PluginBase::handleIdleMessage(const PluginMessage& message) {
  switch (message.code) {
    case PluginMessage::kEmpty:
      break;
    case PluginMessage::kSelectProgram:
      selectProgram(message.a, message.b);
      break;
    case PluginMessage::kSelectBank:
      selectBank(message.a, message.b);
      break;
    case PluginMessage::kParameterChanged:
      parameterChanged(message.a, static_cast<ModuleBase*>(message.data), message.b);
      break;
    case PluginMessage::kSelectInstrument:
      selectInstrument(message.a);
      break;
    case PluginMessage::kErrorBox: {
      const char* body = static_cast<const char*>(message.data);
      platform::MessageDialog::show(message.text ? message.text : "", body ? body : "",
                                    platform::MessageDialog::Kind::Ok);
      freeOwnedData(message);
      break;
    }
    default:
      command(message.code, message.a, message.b, message.data);
      break;
  }
}

void PluginBase::handleAudioMessage(const PluginMessage& message) {
  switch (message.code) {
    case PluginMessage::kEmpty:
      break;
    case PluginMessage::kEditorNote:
      if (message.a < setup_.instrumentCount && instruments_ && instruments_[message.a]) {
        QueuedMidiEvent event;
        event.status = message.midiStatus();
        event.data1 = message.midiData1();
        event.data2 = message.midiData2();
        instruments_[message.a]->handleMidiEvent(event);
      }
      break;
    case PluginMessage::kResetSound:
      resetSound();
      break;
    case PluginMessage::kReleaseHeldVoices:
      releaseHeldVoices(message.a);
      break;
    default:
      if (!postIdle(message.code, message.a, message.b, message.data)) freeOwnedData(message);
      break;
  }
}

void PluginBase::resetSound() {
  for (int32_t slot = 0; slot < voicePool_.voiceCount(); ++slot) {
    int32_t owner = -1;
    int32_t note = -1;
    if (voicePool_.heldNote(slot, owner, note)) noteOff(owner, NoteEvent{note, 0});
  }
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instruments_ && instruments_[i]) instruments_[i]->panic();
  voicePool_.reset();
  audioQueue_.purge(PluginMessage::kEditorNote);
}

void PluginBase::refreshInstrument(int32_t instrument) {
  const int32_t last = setup_.instrumentCount - 1;
  instrument = instrument < 0 ? 0 : instrument > last ? last : instrument;
  parameterChanged(instrument, nullptr, -1);
  globalSettings_.changed(instrument, -1);
  instrumentSettings_.changed(instrument, -1);
  if (synthGlobal_) synthGlobal_->changed(instrument, -1);
  for (int32_t g = 0; g < registry_.groupCount(); ++g)
    if (ModuleBase* first = registry_.group(g)->first()) first->changed(instrument, -1);
  if (VoiceBase* firstVoice = voice(0)) firstVoice->changedModules(instrument);
  if (InstrumentEngine* engine = this->instrument(instrument)) engine->changedModules(instrument);
  applyInstrumentRoutes(instrument);
  refreshEditor();
}

void PluginBase::setTempo(float beatsPerMinute) {
  registry_.forEachInstance(
      [beatsPerMinute](ModuleBase& module) { module.setTempo(beatsPerMinute); });
  rateChanged();
}

void PluginBase::rememberSetChunkTime() {
  lastSetChunkTime_.store(Clock::milliseconds());
}

// ---- Operations whose behaviour belongs to the host-parameter and program layers ----
// The framework answers as an object without programs or parameter reactions would.

bool PluginBase::selectProgram(int32_t /*instrument*/, int32_t /*program*/) {
  return false;
}

bool PluginBase::selectBank(int32_t /*instrument*/, int32_t /*bank*/) {
  return false;
}

void PluginBase::scanPresets() {}

// selectInstrument, command and parameterChanged are the host parameter layer's
// (PluginParameters.cpp).
