#pragma once
// The kinds, flags and public definition record of a module parameter.

#include <cstdint>

#include "modules/TextLimits.h"

enum class ParamKind : int32_t {
  None = 0,         // never defined
  Numeric = 1,      // fixed point with `decimals` decimals
  List = 2,         // index into fixed-width item texts, counted from `min`
  MidiChannel = 3,  // 0..15, 16 = all channels
  Note = 4,         // MIDI note (times 10^decimals), 128 = all notes
  Decibel = 5,      // steps of 0.2 dB, `min` = silence
  OnOff = 6,        // 0 off, 1 on
  Text = 7,         // holds a text (name or path), no number
  FloatArray = 8,   // holds 32-bit floats, no number
  Pan = 9,          // -100..100, left to right
};

// Display flags; a 16-bit word.
namespace ParamFlags {
constexpr uint16_t kMinusInfinityAtMin = 1;  // `min` shows "-oo"
constexpr uint16_t kInfinityAtMax = 2;       // `max` shows "oo" and means "no limit"
constexpr uint16_t kNoteNames = 4;           // a Note shows its name
constexpr uint16_t kFileNameOnly = 8;        // a Text shows no directory part
constexpr uint16_t kNoExtension = 16;        // a Text shows no extension
}  // namespace ParamFlags

// The definition of a parameter as modules, the host layer and the editor read it.
struct ParamInfo {
  int32_t kind = 0;  // a ParamKind
  int32_t min = 0;
  int32_t max = 0;
  int32_t defaultValue = 0;
  const char* listText = nullptr;  // packed items of a List/OnOff, default text of a Text
  int32_t decimals = 0;            // item width for List/OnOff, float count for FloatArray
  float curve = 0.0f;              // display curve constant, 0 = linear
};
