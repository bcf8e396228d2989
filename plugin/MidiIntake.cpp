// MIDI intake: the host's events of a block into the instruments' event queues, the messages
// the engine reports back while it interprets them, and notes from the keyboard parameter.
#include "plugin/PluginBase.h"
#include "plugin/ReceiveChannel.h"

namespace {
constexpr uint8_t kSystemStatus = 0xF0;
constexpr uint8_t kSystemReset = 0xFF;
}  // namespace

VstInt32 PluginBase::processEvents(VstEvents* events) {
  gate_.markAudioThread();
  if (!events || events->numEvents <= 0 || gate_.isBlocked()) return 1;
  // As in the render cycle: a block set meanwhile is seen after the flag is up.
  if (gate_.enter()) {
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
      const VstEvent* event = events->events[e];
      if (!event || event->type != kVstMidiType) continue;
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
      routeEvent(midi->deltaFrames, static_cast<uint8_t>(midi->midiData[0]),
                 static_cast<uint8_t>(midi->midiData[1]), static_cast<uint8_t>(midi->midiData[2]));
    }
    gate_.leave();
  }
  return 1;
}

void PluginBase::routeEvent(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
  if (!instruments_) return;  // not open: the events go nowhere
  if (status >= kSystemStatus) {
    if (instruments_[0]) instruments_[0]->queueEvent(offset, status, data1, data2);
    return;
  }
  const int32_t channel = status & 0x0F;
  for (int32_t i = 0; i < setup_.instrumentCount; ++i)
    if (instruments_[i] && listensOn(channel, i))
      instruments_[i]->queueEvent(offset, status, data1, data2);
}

bool PluginBase::listensOn(int32_t channel, int32_t instrument) {
  channel = channel < 0 ? 0 : channel > 15 ? 15 : channel;
  const int32_t receives =
      instrumentSettings_.value(clampInstrument(instrument), InstrumentSettings::kInsChIdx);
  return ReceiveChannel::takes(receives, channel);
}

void PluginBase::programChangeRequest(int32_t instrument, int32_t program) {
  postIdle(PluginMessage::selectProgram(clampInstrument(instrument), program & 0x7F));
}

void PluginBase::bankSelectRequest(int32_t instrument, int32_t bank) {
  postIdle(PluginMessage::selectBank(clampInstrument(instrument), bank & 0x7F));
}

void PluginBase::controllerIntake(uint8_t status, uint8_t data1, uint8_t data2) {
  const int32_t channel = setup_.instrumentCount > 1 ? status & 0x0F : 0;
  if (controllerAssignment_.isActive())
    controllerAssignment_.learnController(channel, data1, data2);
  hostParameters_.applyController(controllerSwitchEntry_, channel, data1, data2);
}

void PluginBase::systemMessage(uint8_t status, uint8_t /*data1*/, uint8_t /*data2*/) {
  // A system reset arrives while the instrument walks its event queue, which the reset would
  // empty under it: the reset runs first thing in the next cycle instead. Keyboard notes still
  // waiting are dropped now, as the reset would drop them (this is audioQueue's reader thread).
  if (status != kSystemReset) return;
  audioQueue().purge(PluginMessage::kEditorNote);
  postAudio(PluginMessage::make(PluginMessage::kResetSound));
}

void PluginBase::playEditorNote(int32_t instrument, const NoteEvent& event) {
  const int32_t i = clampInstrument(instrument);
  int32_t velocity = event.velocity;
  if (sysGlo_.value(0, SysGlo::kPadVelocity) == 0) velocity = velocity > 0 ? 127 : 0;
  const int32_t channel =
      ReceiveChannel::sendingChannel(instrumentSettings_.value(i, InstrumentSettings::kInsChIdx));
  postAudio(PluginMessage::editorNote(
      i, static_cast<uint8_t>((velocity != 0 ? 0x90 : 0x80) + (channel & 0x0F)),
      static_cast<uint8_t>(event.note & 0x7F), static_cast<uint8_t>(velocity & 0x7F)));
}
