#pragma once
// One MIDI channel or system message waiting in an instrument's event queue.

#include <cstdint>

struct QueuedMidiEvent {
  static constexpr uint8_t kSustainPedal = 64;
  static constexpr uint8_t kPedalThreshold = 32;        // values from here on hold the pedal down
  static constexpr uint8_t kFirstModeController = 123;  // all notes off and the mode messages

  int32_t offset = 0;  // sample offset within the current block, 0..block length
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;

  bool isNoteOn() const { return (status & 0xF0) == 0x90 && (data2 & 0x7F) != 0; }
  // What ends sounding notes: a note-off (or a note-on of velocity 0), a sustain-pedal release,
  // all notes off and the other mode messages, a system reset. A queue short of room keeps these.
  bool endsNotes() const {
    const int32_t kind = status & 0xF0;
    if (kind == 0x80 || (kind == 0x90 && !isNoteOn())) return true;
    if (kind == 0xB0) {
      const int32_t controller = data1 & 0x7F;
      return controller >= kFirstModeController ||
             (controller == kSustainPedal && (data2 & 0x7F) < kPedalThreshold);
    }
    return status == 0xFF;
  }
};
