#pragma once
// A message between the plug-in's two threads, copied by value through a MessageQueue.

#include <cstdint>

struct PluginMessage {
  // Codes; any other non-zero code ends in the plug-in's `command` on the idle side.
  static constexpr uint8_t kEmpty = 0;
  static constexpr uint8_t kSelectProgram = 74;     // a = instrument, b = program 0..127
  static constexpr uint8_t kSelectBank = 75;        // a = instrument, b = bank 0..127
  static constexpr uint8_t kParameterChanged = 76;  // a = instrument, b = parameter, data = module
  static constexpr uint8_t kSelectInstrument = 79;  // a = instrument
  // text = caption (static), data = body: a zero-terminated text allocated with new[], owned by
  // the message; whoever drops the message (a failed push, a discarded queue) deletes it.
  static constexpr uint8_t kErrorBox = 80;
  static constexpr uint8_t kEditorNote = 81;  // a = instrument, extra = MIDI bytes
  static constexpr uint8_t kResetSound = 82;
  static constexpr uint8_t kReleaseHeldVoices = 83;  // a = instrument

  uint8_t code = kEmpty;
  uint8_t a = 0;  // usually an instrument index
  int16_t b = 0;  // a value
  void* data = nullptr;
  const char* text = nullptr;
  // kEditorNote: status in the low byte, then data 1, data 2, 0.
  uint32_t extra = 0;

  static uint32_t packMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    return static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
           static_cast<uint32_t>(data2) << 16;
  }
  uint8_t midiStatus() const { return static_cast<uint8_t>(extra); }
  uint8_t midiData1() const { return static_cast<uint8_t>(extra >> 8); }
  uint8_t midiData2() const { return static_cast<uint8_t>(extra >> 16); }
};
