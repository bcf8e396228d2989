// Messages, idle processing and the registry walks of PluginBase (refresh, tempo, reset).
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/MessageDialog.h"
#include "plugin/PluginBase.h"

using platform::Clock;

// Serializes most host opcodes under one interface lock, handles the messages queued between the
// audio and interface sides, and walks the modules for a refresh, a tempo change or a sound reset.
// On the audio side, handleAudioMessage acts on notes, resets and voice releases and passes other
// codes on with postIdle. fxIdle leads to idle, which drains those messages into
// handleIdleMessage, where selections, dialogs and display updates run.
VstIntPtr PluginBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  switch (opcode) {
    case effProcessEvents:
    case effProcessVarIo:
    case effStartProcess:
    case effStopProcess:
    case effGetTailSize:
    // These opcodes go through without interfaceSide_, so block processing does not wait for a
    // preset load or dialog that holds the lock.
    case effClose:
      return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    default: {
      // The lock is recursive because a call made under it, such as updateDisplay, can bring the
      // host back into the dispatcher on the same thread.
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
  messages_.runIdle([this] {
    const uint32_t now = Clock::milliseconds();
    if (now - lastOncePerSecondTime_.load() > kOncePerSecondMilliseconds) {
      oncePerSecond();
      lastOncePerSecondTime_.store(now);
    }
    messages_.drainIdle([this](const PluginMessage& message) { handleIdleMessage(message); });
    // Stores the time the pass began, so time spent in the handlers is not included.
    lastIdleTime_.store(now);
  });
}

void PluginBase::handleIdleMessage(const PluginMessage& message) {
  switch (message.code) {
    case PluginMessage::kEmpty:
      break;
    case PluginMessage::kSelectProgram:
      selectProgram(message.instrument, message.value);
      break;
    case PluginMessage::kSelectBank:
      selectBank(message.instrument, message.value);
      break;
    case PluginMessage::kParameterChanged:
      parameterChanged(message.instrument, message.module, message.value);
      break;
    case PluginMessage::kSelectInstrument:
      selectInstrument(message.instrument);
      break;
    case PluginMessage::kErrorBox:
      platform::MessageDialog::show(message.caption, message.body(),
                                    platform::MessageDialog::Kind::Ok);
      break;
    case PluginMessage::kUpdateDisplay:
      updateDisplay();
      break;
    default:
      // The message's instrument is unsigned, so a -1 given to the maker arrives as 255 and never
      // selects command's "current instrument" branch.
      command(message.code, message.instrument, message.value, nullptr);
      break;
  }
}

void PluginBase::handleAudioMessage(const PluginMessage& message) {
  switch (message.code) {
    case PluginMessage::kEmpty:
      break;
    case PluginMessage::kEditorNote:
      if (message.instrument < setup_.instrumentCount && instruments_ &&
          instruments_[message.instrument]) {
        QueuedMidiEvent event;
        // Status 0x90, note 60 and velocity 100 travel packed as 0x643C90 and come apart here.
        event.status = message.midiStatus();
        event.data1 = message.midiData1();
        event.data2 = message.midiData2();
        instruments_[message.instrument]->handleMidiEvent(event);
      }
      break;
    case PluginMessage::kResetSound:
      resetSound();
      break;
    case PluginMessage::kReleaseHeldVoices:
      releaseHeldVoices(message.instrument);
      break;
    default:
      postIdle(message);
      break;
  }
}

void PluginBase::resetSound() {
  VoicePool& pool = voiceAssignment_.pool();
  for (int32_t slot = 0; slot < pool.voiceCount(); ++slot) {
    int32_t owner = -1;
    int32_t note = -1;
    // Notes are released while the pool still knows their owners; pool.reset() must come after
    // this loop.
    if (pool.heldNote(slot, owner, note)) noteOff(owner, NoteEvent{note, 0});
  }
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instruments_ && instruments_[i]) instruments_[i]->panic();
  pool.reset();
  // Drops editor notes still queued, which would otherwise sound after the reset.
  audioQueue().purge(PluginMessage::kEditorNote);
}

void PluginBase::refreshInstrument(int32_t instrument) {
  const int32_t last = setup_.instrumentCount - 1;
  instrument = instrument < 0 ? 0 : instrument > last ? last : instrument;
  // A parameter of -1 means "everything changed"; PluginBase's parameterChanged returns at once
  // for the null module.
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
  // Runs once, after every module has the new tempo.
  rateChanged();
}

// ---- Operations whose behaviour belongs to the host-parameter and program layers ----
// The framework answers as an object without programs or parameter reactions would.

bool PluginBase::selectProgram(int32_t /*instrument*/, int32_t /*program*/) {
  return false;
}

bool PluginBase::selectBank(int32_t /*instrument*/, int32_t /*bank*/) {
  return false;
}

// Leaves presetsScanned_ unset, so getProgramNameIndexed calls it again for each name.
void PluginBase::scanPresets() {}

// selectInstrument, command and parameterChanged are the host parameter layer's
// (PluginParameters.cpp).
