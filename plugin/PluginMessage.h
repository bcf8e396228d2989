#pragma once
// A message between the plug-in's two threads, copied by value through a MessageQueue. It owns
// nothing: a text travels inside it (cut to kTextCapacity - 1 bytes), so a message is made,
// dropped or discarded on any thread, the audio thread included, without allocating or freeing.
// Make one with the typed makers below and read it with the readers that fit its code.

#include <cstddef>
#include <cstdint>

class ModuleBase;

struct PluginMessage {
  // Codes; any other non-zero code ends in the plug-in's `command` on the idle side.
  static constexpr uint8_t kEmpty = 0;
  static constexpr uint8_t kSelectProgram = 74;     // instrument, value = program 0..127
  static constexpr uint8_t kSelectBank = 75;        // instrument, value = bank 0..127
  static constexpr uint8_t kParameterChanged = 76;  // instrument, value = parameter, module
  static constexpr uint8_t kSelectInstrument = 79;  // instrument
  static constexpr uint8_t kErrorBox = 80;          // instrument, caption (static), text = body
  static constexpr uint8_t kEditorNote = 81;        // instrument, midi
  static constexpr uint8_t kResetSound = 82;
  static constexpr uint8_t kReleaseHeldVoices = 83;  // instrument
  static constexpr uint8_t kUpdateDisplay = 84;      // the host re-reads names and values
  static constexpr size_t kTextCapacity = 96;        // bytes, the terminating zero included

  uint8_t code = kEmpty;
  uint8_t instrument = 0;
  int16_t value = 0;
  ModuleBase* module = nullptr;  // kParameterChanged: the module whose parameter changed
  const char* caption = "";      // kErrorBox: a text that lives as long as the program
  uint32_t midi = 0;             // kEditorNote: status in the low byte, then data 1, data 2
  char text[kTextCapacity] = {};

  // ---- Makers ----
  static PluginMessage make(uint8_t code, int32_t instrument = 0, int32_t value = 0) {
    PluginMessage message;
    message.code = code;
    message.instrument = static_cast<uint8_t>(instrument);
    message.value = static_cast<int16_t>(value);
    return message;
  }
  static PluginMessage selectProgram(int32_t instrument, int32_t program) {
    return make(kSelectProgram, instrument, program);
  }
  static PluginMessage selectBank(int32_t instrument, int32_t bank) {
    return make(kSelectBank, instrument, bank);
  }
  static PluginMessage parameterChanged(int32_t instrument, ModuleBase* module, int32_t parameter) {
    PluginMessage message = make(kParameterChanged, instrument, parameter);
    message.module = module;
    return message;
  }
  static PluginMessage errorBox(int32_t instrument, const char* staticCaption, const char* body) {
    PluginMessage message = make(kErrorBox, instrument);
    message.caption = staticCaption ? staticCaption : "";
    size_t n = 0;
    for (; body && body[n] != '\0' && n + 1 < kTextCapacity; ++n) message.text[n] = body[n];
    message.text[n] = '\0';
    return message;
  }
  static PluginMessage editorNote(int32_t instrument, uint8_t status, uint8_t data1,
                                  uint8_t data2) {
    PluginMessage message = make(kEditorNote, instrument);
    message.midi = static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
                   static_cast<uint32_t>(data2) << 16;
    return message;
  }

  // ---- Readers ----
  const char* body() const { return text; }
  uint8_t midiStatus() const { return static_cast<uint8_t>(midi); }
  uint8_t midiData1() const { return static_cast<uint8_t>(midi >> 8); }
  uint8_t midiData2() const { return static_cast<uint8_t>(midi >> 16); }
};
