// A host-side event list for effProcessEvents: a VstEvents header followed by pointers to
// VstMidiEvents this object owns. Build the list for one block (offsets 0 .. block frames - 1),
// hand events() to the plug-in, then clear() it for the next block. Storage grows only up to
// the capacity reached so far; with enough capacity reserved, refilling never allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vst/AEffectX.h"

class VstEventList {
 public:
  explicit VstEventList(size_t capacity = 256);
  VstEventList(const VstEventList&) = delete;
  VstEventList& operator=(const VstEventList&) = delete;

  void clear() { count = 0; }
  void reserve(size_t capacity);
  size_t size() const { return count; }
  bool empty() const { return count == 0; }

  // A short MIDI message: status byte and up to two data bytes, at deltaFrames into the block.
  void addMidi(int deltaFrames, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0);
  // Channels 0..15, notes and values 0..127 (masked to 7 bits).
  void noteOn(int deltaFrames, int channel, int note, int velocity);
  void noteOff(int deltaFrames, int channel, int note, int velocity = 0);
  void controlChange(int deltaFrames, int channel, int controller, int value);
  void programChange(int deltaFrames, int channel, int program);
  void channelPressure(int deltaFrames, int channel, int pressure);
  void polyPressure(int deltaFrames, int channel, int note, int pressure);
  // value: 0 .. 16383, 8192 = centre.
  void pitchBend(int deltaFrames, int channel, int value);

  const VstMidiEvent& at(size_t index) const { return midi[index]; }
  // The list in the interface's layout, valid until the next change to this object.
  VstEvents* events();

 private:
  std::vector<VstMidiEvent> midi;
  // VstEvents header and pointer array as one block of pointer-sized words.
  std::unique_ptr<VstIntPtr[]> header;
  size_t headerSlots = 0;
  size_t count = 0;
};
