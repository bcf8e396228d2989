/*
 * Builds the VstEvents list a plug-in receives, in storage that is reused and only grows. The add
 * functions fill `midi`; events() then writes the count and the pointers into `header`, a block of
 * pointer-sized words with room for more entries than the struct declares. Call events() after the
 * last add, since growing replaces the header and may move the events.
 */
#include "host/lib/VstEventList.h"

#include <algorithm>
#include <cstring>

namespace {
// Words of the header before the pointer array (numEvents and reserved).
constexpr size_t kHeaderWords = offsetof(VstEvents, events) / sizeof(VstIntPtr);
// The header is addressed in whole words, so the pointer array has to start on a word boundary.
static_assert(offsetof(VstEvents, events) % sizeof(VstIntPtr) == 0, "pointer array alignment");
}  // namespace

VstEventList::VstEventList(size_t capacity) {
  reserve(capacity);
}

void VstEventList::reserve(size_t capacity) {
  // At least 2 entries make the block cover the whole declared struct and keep the doubling in
  // addMidi from sticking at 0.
  capacity = std::max<size_t>(capacity, 2);
  if (capacity <= midi.size()) return;
  midi.resize(capacity);
  headerSlots = kHeaderWords + capacity;
  header.reset(new VstIntPtr[headerSlots]());
}

void VstEventList::addMidi(int deltaFrames, uint8_t status, uint8_t data1, uint8_t data2) {
  if (count == midi.size()) reserve(midi.size() * 2);
  VstMidiEvent& event = midi[count++];
  memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1 & 0x7f);
  event.midiData[2] = static_cast<char>(data2 & 0x7f);
}

void VstEventList::noteOn(int deltaFrames, int channel, int note, int velocity) {
  addMidi(deltaFrames, 0x90 | (channel & 15), note, velocity);
}

void VstEventList::noteOff(int deltaFrames, int channel, int note, int velocity) {
  addMidi(deltaFrames, 0x80 | (channel & 15), note, velocity);
}

void VstEventList::controlChange(int deltaFrames, int channel, int controller, int value) {
  addMidi(deltaFrames, 0xb0 | (channel & 15), controller, value);
}

void VstEventList::programChange(int deltaFrames, int channel, int program) {
  addMidi(deltaFrames, 0xc0 | (channel & 15), program);
}

void VstEventList::channelPressure(int deltaFrames, int channel, int pressure) {
  addMidi(deltaFrames, 0xd0 | (channel & 15), pressure);
}

void VstEventList::polyPressure(int deltaFrames, int channel, int note, int pressure) {
  addMidi(deltaFrames, 0xa0 | (channel & 15), note, pressure);
}

void VstEventList::pitchBend(int deltaFrames, int channel, int value) {
  // The 14-bit value is sent low 7 bits first: the centre, 8192, becomes 0 and 64.
  value = std::clamp(value, 0, 16383);
  addMidi(deltaFrames, 0xe0 | (channel & 15), value & 0x7f, value >> 7);
}

VstEvents* VstEventList::events() {
  auto* list = reinterpret_cast<VstEvents*>(header.get());
  list->numEvents = static_cast<VstInt32>(count);
  list->reserved = 0;
  // Addressed from the storage, not through events[2], so no bounds check mistakes the
  // longer list for an overrun.
  auto** pointers = reinterpret_cast<VstEvent**>(header.get() + kHeaderWords);
  // Pointers are set here rather than in addMidi, because a later resize could leave them
  // dangling.
  for (size_t i = 0; i < count; ++i) pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  return list;
}
