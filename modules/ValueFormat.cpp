// Display text of a parameter value. Every form comes from the integer value, so what is shown
// always agrees with what is stored.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "modules/ParamDesc.h"

namespace {

// A text value of at most kMaxTextLength (319) characters fits here whole with its ending zero.
constexpr int kWorkSize = 340;
const char* const kPitchClasses[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};

// Splits the integer by scale and prints both parts, so no floating point rounds the value: 1234
// with scale 100 and 2 decimals gives "12.34". A positive displayWidth cuts the result, here to
// "12.3" for width 4.
void formatFixedPoint(char* work, int32_t value, int32_t decimals, int32_t scale,
                      int32_t displayWidth, const char* unit) {
  // A percentage with two decimals is shown as its raw integer, so 50 reads "50" and not "0.50".
  if (decimals == 0 || (decimals == 2 && unit[0] == '%')) {
    std::snprintf(work, kWorkSize, "%ld", static_cast<long>(value));
    return;
  }
  const long quotient = scale ? value / scale : 0;
  const long remainder = scale ? value % scale : 0;
  // The sign is written by hand because the quotient can lose it: -34 with scale 100 has quotient
  // 0 and remainder -34, and must read "-0.34". The cut moves one character on to make room for
  // the minus.
  if (remainder < 0) {
    std::snprintf(work, kWorkSize, "-%ld.%0*ld", -quotient, decimals, -remainder);
    if (displayWidth > 0 && displayWidth + 1 < kWorkSize) work[displayWidth + 1] = '\0';
  } else {
    std::snprintf(work, kWorkSize, "%ld.%0*ld", quotient, decimals, remainder);
    if (displayWidth > 0 && displayWidth < kWorkSize) work[displayWidth] = '\0';
  }
}

// Raw value 128 stands for all notes. Otherwise 6025 with scale 100 is note 60 and 25 cents, shown
// as "C3 25c" when decimals is 2. Decimals other than 0 and 2 leave work as the caller filled it.
void formatNote(char* work, int32_t value, int32_t decimals, int32_t scale, bool noteNames) {
  if (value == 128) {
    std::snprintf(work, kWorkSize, "all");
    return;
  }
  const int32_t note = scale ? value / scale : 0;
  const int32_t cents = scale ? value % scale : 0;
  char name[16];
  // The second modulo keeps the table index in 0..11 for negative notes too: -1 gives 11, "B".
  std::snprintf(name, sizeof name, "%s%d", kPitchClasses[((note % 12) + 12) % 12], note / 12 - 2);
  if (decimals == 0)
    noteNames ? std::snprintf(work, kWorkSize, "%s", name)
              : std::snprintf(work, kWorkSize, "%d", value);
  else if (decimals == 2)
    std::snprintf(work, kWorkSize, "%s %02dc", name, cents);
}

// One step is 0.2 dB, so -7 becomes "-1.4" (7 / 5 = 1, then 2 * 2 = 4). From -50 down, which is
// -10 dB, the tenths are dropped. The parameter's minimum reads as minus infinity.
void formatLevel(char* work, int32_t value, int32_t min) {
  if (value == min)
    std::snprintf(work, kWorkSize, "-oo");
  else if (value < -49)
    std::snprintf(work, kWorkSize, "-%d", -value / 5);
  else if (value < 0)
    std::snprintf(work, kWorkSize, "-%d.%d", -value / 5, (-value % 5) * 2);
  else
    std::snprintf(work, kWorkSize, "%d.%d", value / 5, (value % 5) * 2);
}

void formatPan(char* work, int32_t value) {
  if (value < 0)
    std::snprintf(work, kWorkSize, "L %0.2f", -value * 0.01);
  else if (value == 0)
    std::snprintf(work, kWorkSize, "  < C >  ");
  else
    std::snprintf(work, kWorkSize, "  %0.2f R", value * 0.01);
}

// The folder goes before the extension. In the other order, "a.b/lead" would be cut at the
// folder's dot and show "a" instead of "lead".
void formatFileName(char* work, const std::string& text, bool fileNameOnly, bool noExtension) {
  std::string shown = text;
  if (fileNameOnly) {
    // Both slashes and the colon count on every platform, so a path stored on another system is
    // shortened as well.
    const size_t separator = shown.find_last_of("\\/:");
    if (separator != std::string::npos) shown.erase(0, separator + 1);
  }
  if (noExtension) {
    const size_t dot = shown.find_last_of('.');
    if (dot != std::string::npos) shown.erase(dot);
  }
  std::snprintf(work, kWorkSize, "%s", shown.c_str());
}

}  // namespace

// Each kind writes its form into work, which is then copied to out; "Error!" remains where a form
// writes nothing. Bad arguments, and list or on/off parameters without usable list text, return
// early and leave out untouched.
void ParamDesc::formatValue(char* out, int length) {
  if (!out || length <= 0 || decimals_ < 0) return;
  char work[kWorkSize] = "Error!";
  const int32_t v = value();
  const bool infiniteAtMax = hasFlag(ParamFlags::kInfinityAtMax) && v == max();
  switch (kind()) {
    case ParamKind::List: {
      if (decimals_ < 1 || !info_.listText) return;
      setValue(v);  // the clamp is kept, so no item outside the list text is read
      // The value is read again because setValue may have clamped it.
      if (hasFlag(ParamFlags::kInfinityAtMax) && value() == max())
        std::snprintf(work, kWorkSize, "oo");
      else
        itemText(work, static_cast<size_t>(std::min(decimals_ + 1, kWorkSize)));
      break;
    }
    case ParamKind::MidiChannel:
      // Channels are stored from 0 and shown from 1: 0 reads "01", 15 reads "16".
      v == 16 ? std::snprintf(work, kWorkSize, "all")
              : std::snprintf(work, kWorkSize, "%02d", v + 1);
      break;
    case ParamKind::Note:
      formatNote(work, v, decimals_, scale_, hasFlag(ParamFlags::kNoteNames));
      break;
    case ParamKind::Decibel:
      formatLevel(work, v, min());
      break;
    case ParamKind::OnOff: {
      if ((v != 0 && v != 1) || decimals_ < 1 || !info_.listText) return;
      // For this kind decimals_ is the width of one item in listText. With "OffOn" and width 3,
      // value 1 starts at 3 and the copy is limited to the 2 characters left, so it never runs
      // past the text.
      const size_t listLength = std::strlen(info_.listText);
      const size_t start = static_cast<size_t>(v * decimals_);
      const size_t width = start < listLength ? std::min<size_t>(decimals_, listLength - start) : 0;
      std::memcpy(work, info_.listText + start, width);
      work[width] = '\0';
      break;
    }
    case ParamKind::Text:
      formatFileName(work, data_, hasFlag(ParamFlags::kFileNameOnly),
                     hasFlag(ParamFlags::kNoExtension));
      break;
    case ParamKind::Pan:
      formatPan(work, v);
      break;
    default:
      if (infiniteAtMax)
        std::snprintf(work, kWorkSize, "oo");
      else
        formatFixedPoint(work, v, decimals_, scale_, displayWidth_, unit_);
      break;
  }
  // Cut to length-1 characters and zero-fill the rest, as hosts expect of a fixed buffer.
  const size_t capacity = static_cast<size_t>(length) - 1;
  // A length of 8 gives capacity 7; 6 characters are then followed by 7 - 6 + 1 = 2 zeros, so the
  // ending zero is there even when the text is cut.
  const size_t used = std::min(std::strlen(work), capacity);
  std::memcpy(out, work, used);
  std::memset(out + used, 0, capacity - used + 1);
}
